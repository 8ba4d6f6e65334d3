// Pictures as PNG files (8-bit RGB), through libpng.
#pragma once

#include <string>

#include "machine/image.h"

namespace machine {

// False, with the reason in error, when the file cannot be written.
bool WritePng(const Image& image, const std::string& path, std::string& error);

}  // namespace machine
