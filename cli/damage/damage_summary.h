// The damage of an AVI input in one line for the tool's error messages,
// pointing to where the tool lists it all and to --keep-unlisted.
#pragma once

#include <string>

#include "media/avi/avi_reader.h"

// Empty for an intact file.
std::string DamageSummary(const AviContents& contents);
