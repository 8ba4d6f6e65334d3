/*
 * Repacks a bottom-up, padded 24-bit bitmap as a tight top-down frame, copying whole rows for Bgr
 * and swapping each pixel's first and third bytes for Rgb.
 */
#include "media/video/raw_frames.h"

#include <algorithm>
#include <stdexcept>

void RgbToRawFrame(const Bitmap& rgb24, RawOrder order, std::vector<uint8_t>& frame) {
  if (rgb24.bitCount != 24) throw std::invalid_argument("raw frame: not a 24-bit picture");
  const uint64_t rowBytes = 3 * uint64_t{rgb24.width};
  const uint64_t stride = DibRowBytes(rgb24.width, 24);
  frame.resize(rowBytes * rgb24.height);
  for (uint32_t top = 0; top < rgb24.height; ++top) {
    // At height 3, frame row 0 comes from stored row 2.
    const uint8_t* in = rgb24.pixels.data() + (rgb24.height - 1u - top) * stride;
    uint8_t* out = frame.data() + top * rowBytes;
    if (order == RawOrder::Bgr) {
      std::copy_n(in, rowBytes, out);
      continue;
    }
    for (uint64_t x = 0; x < rowBytes; x += 3) {
      out[x] = in[x + 2];
      out[x + 1] = in[x + 1];
      out[x + 2] = in[x];
    }
  }
}
