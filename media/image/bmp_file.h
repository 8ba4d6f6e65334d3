// BMP files: reading every uncompressed form (1, 4 and 8-bit palettised,
// 16 and 32-bit BI_RGB or BI_BITFIELDS, 24-bit; bottom-up or top-down) as
// one of the three the codec takes, and writing those three.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "media/image/bitmap.h"
#include "media/image/dib_layout.h"

// Every size in the headers is checked against the bytes there are before
// anything is allocated; a header that does not fit throws FormatError.
// Top-down files come back bottom-up; pixels with alpha are composed over
// `background`, and `translucent` (when given) says whether any were.
// When given, a picture of another size than `expected`'s is refused first.
Bitmap ParseBmp(std::span<const uint8_t> file, Rgb background = {}, bool* translucent = nullptr,
                const PictureShape* expected = nullptr);
// The size and depth ParseBmp would give, from the headers alone. Throws
// FormatError.
PictureShape BmpShape(std::span<const uint8_t> file);

// A bottom-up BI_RGB file of the bitmap's depth (8-bit with its 256-entry
// colour table).
std::vector<uint8_t> SerializeBmp(const Bitmap& bitmap);
