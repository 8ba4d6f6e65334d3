// PNG files through libpng's simplified interface.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/bitmap.h"

// An 8-bit RGB PNG of the picture (any depth; 5-bit channels widened).
std::vector<uint8_t> SerializePng(const Bitmap& bitmap);

// Any PNG as a 24-bit bitmap (alpha composited onto black). The size is
// checked before the pixels are allocated; throws FormatError.
Bitmap ParsePng(std::span<const uint8_t> file);
