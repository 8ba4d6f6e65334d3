// The uncompressed pixel layouts BMP files and AVI frames use beyond the
// three the driver takes (8-bit palettised, 16-bit 5-5-5, 24-bit): 1 and
// 4-bit palettised, 16-bit with other masks (5-6-5), 32-bit with or without
// alpha. The tool converts them before the driver sees them: indexes widen
// to 8 bits, 5-5-5 stays 16-bit, the rest become 24-bit, and alpha is
// composed over a background colour.
#pragma once

#include <cstdint>
#include <span>

#include "media/image/bitmap.h"

constexpr uint32_t kBiBitfields = 3;

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
};

struct DibLayout {
  uint16_t bitCount = 24;  // 1, 4, 8, 16, 24 or 32
  // The bits of each channel in a 16 or 32-bit pixel; 0 alpha for none.
  uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
};

// The layout of `bitCount` and `compression` (BI_RGB or BI_BITFIELDS, whose
// masks are given; BI_RGB has the standard ones). Throws FormatError for a
// depth or compression not taken, or masks that are empty, overlap, are
// not runs of bits, or do not fit the pixel.
DibLayout MakeDibLayout(uint16_t bitCount, uint32_t compression, uint32_t redMask = 0, uint32_t greenMask = 0,
                        uint32_t blueMask = 0, uint32_t alphaMask = 0);

// The depth a picture of this layout has once converted: 8, 16 or 24.
uint16_t ConvertedBitCount(const DibLayout& layout);

// Rows of `layout` (DIB row padding, bottom row first) into `out`, shaped
// width x height of ConvertedBitCount (storage kept when the shape stays);
// `rows` holds the whole picture. An 8-bit result keeps `out`'s colour
// table. Returns whether any pixel was less than opaque (composed over
// `background`).
bool ConvertDibRows(std::span<const uint8_t> rows, uint16_t width, uint16_t height, const DibLayout& layout,
                    Rgb background, Bitmap& out);
