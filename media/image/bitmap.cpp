/*
 * Makes zero-filled pictures whose pixel buffer matches their shape, and words the refusal of a
 * picture of another size.
 */
#include "media/image/bitmap.h"

#include "media/common/fresh_memory.h"

Bitmap MakeBitmap(uint16_t width, uint16_t height, uint16_t bitCount) {
  Bitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.bitCount = bitCount;
  ResizeBytes(bitmap.pixels, DibRowBytes(width, bitCount) * height);
  // 256 entries of four zero bytes, so any index shows black until a real table is copied in.
  if (bitCount == 8) bitmap.colourTable.assign(kColourTableBytes, 0);
  return bitmap;
}

std::string OtherSizeReason(uint16_t width, uint16_t height, const PictureShape& first) {
  return "picture is " + std::to_string(width) + "x" + std::to_string(height) + " where the first is " +
         std::to_string(first.width) + "x" + std::to_string(first.height);
}
