// Small pictures with every byte of their rows meaningful, for round trips.
#pragma once

#include <cstdint>

#include "media/image/bitmap.h"

constexpr uint16_t kDibDepths[] = {8, 16, 24};

// Pixels (and, for 8-bit, the colour table) from a simple hash of their
// position, so that a row or column out of place shows. Row padding stays 0,
// as files store it.
inline Bitmap PatternBitmap(uint16_t width, uint16_t height, uint16_t bitCount) {
  Bitmap bitmap = MakeBitmap(width, height, bitCount);
  const uint64_t stride = DibRowBytes(width, bitCount);
  const uint32_t rowBytes = uint32_t{width} * bitCount / 8;
  for (uint64_t row = 0; row < height; ++row) {
    for (uint32_t i = 0; i < rowBytes; ++i) {
      bitmap.pixels[row * stride + i] = static_cast<uint8_t>(row * 31 + i * 7 + 3);
    }
  }
  for (size_t i = 0; i < bitmap.colourTable.size(); ++i) bitmap.colourTable[i] = static_cast<uint8_t>(i * 5 + 1);
  return bitmap;
}
