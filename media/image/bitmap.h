// An uncompressed picture as the codec takes it and the decoder gives it:
// a bottom-up DIB, rows padded to 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/dib_pixels.h"

// 256 entries of blue, green, red, reserved: an 8-bit pixel may hold any
// index, so the table is always complete (unused entries are black).
constexpr size_t kColourTableEntries = 256;
constexpr size_t kColourTableBytes = kColourTableEntries * 4;

struct Bitmap {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t bitCount = 24;            // 8 (with colourTable), 16 (5-5-5) or 24
  std::vector<uint8_t> pixels;       // height rows of DibRowBytes bytes, bottom row first
  std::vector<uint8_t> colourTable;  // kColourTableBytes for 8-bit, else empty
};

// A zero-filled bitmap of the given shape.
Bitmap MakeBitmap(uint16_t width, uint16_t height, uint16_t bitCount);

// What a picture's header declares, known before its pixels are allocated.
struct PictureShape {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t bitCount = 24;
};

inline PictureShape ShapeOf(const Bitmap& bitmap) { return {bitmap.width, bitmap.height, bitmap.bitCount}; }

// Why a picture of `width` x `height` cannot follow one of `first`'s size.
std::string OtherSizeReason(uint16_t width, uint16_t height, const PictureShape& first);
