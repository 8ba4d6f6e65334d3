// What the page's panel shows of the open file, as one JSON object: its
// size and RIFF parts, the index, every stream (for sound its format and
// length), the video's format, variant, rate and frames (key, dropped,
// lost), whether the driver takes the format, the damage the reader found,
// and what repair writes of the file (found, holds, lacks). The names are
// those of `vavirave info --json` where it says the same.
#pragma once

#include <string>

#include "web/wasm/opened_file.h"

std::string FileFactsJson(OpenedFile& file);
