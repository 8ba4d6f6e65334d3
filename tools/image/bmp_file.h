// BMP files: reading the DIB forms the codec takes (8-bit palettised,
// 16-bit 5-5-5 and 24-bit BI_RGB, bottom-up or top-down) and writing them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/bitmap.h"

// Every size in the headers is checked against the bytes there are before
// anything is allocated; a header that does not fit throws FormatError.
// Top-down files come back bottom-up.
Bitmap ParseBmp(std::span<const uint8_t> file);

// A bottom-up BI_RGB file of the bitmap's depth (8-bit with its 256-entry
// colour table).
std::vector<uint8_t> SerializeBmp(const Bitmap& bitmap);
