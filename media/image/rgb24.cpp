/*
 * Turns a picture of another depth into a 24-bit one row by row, keeping the stored row order:
 * 16-bit rows go through the routine Widening() picked, the rest are looked up in the colour
 * table.
 */
#include "media/image/rgb24.h"

#include "media/image/widen_rows.h"

Bitmap ToRgb24(const Bitmap& bitmap) {
  Bitmap out;
  ToRgb24(bitmap, out);
  return out;
}

void ToRgb24(const Bitmap& bitmap, Bitmap& out) {
  if (bitmap.bitCount == 24) {
    out = bitmap;
    return;
  }
  if (out.width != bitmap.width || out.height != bitmap.height || out.bitCount != 24) {
    out = MakeBitmap(bitmap.width, bitmap.height, 24);
  }
  const uint64_t inStride = DibRowBytes(bitmap.width, bitmap.bitCount);
  const uint64_t outStride = DibRowBytes(bitmap.width, 24);
  const auto widen = Widening().widenRgb555Row;
  for (uint32_t row = 0; row < bitmap.height; ++row) {
    const uint8_t* in = bitmap.pixels.data() + row * inStride;
    uint8_t* bgr = out.pixels.data() + row * outStride;
    if (bitmap.bitCount == 16) {
      widen(in, bgr, bitmap.width);
      continue;
    }
    for (uint32_t x = 0; x < bitmap.width; ++x, bgr += 3) {
      // Table entries take 4 bytes each, so index 5 starts at byte 20; the fourth byte is skipped.
      const uint8_t* entry = bitmap.colourTable.data() + 4 * in[x];
      bgr[0] = entry[0];
      bgr[1] = entry[1];
      bgr[2] = entry[2];
    }
  }
}
