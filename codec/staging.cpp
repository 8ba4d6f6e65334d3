/*
 * Expands 8 and 16-bit DIB rows into blue, green, red triples with one row loop, which takes the
 * depth's colour reader as a parameter.
 */
#include "codec/staging.h"

#include "codec/dib_pixels.h"

namespace {

template <class Colour>
void StageRows(const uint8_t* pixels, size_t bytesPerPixel, uint8_t* staging, uint16_t width, uint16_t height,
               Colour colour) {
  const size_t stride = DibStride(width, static_cast<unsigned>(bytesPerPixel));
  for (size_t row = 0; row < height; ++row) {
    const uint8_t* in = pixels + row * stride;
    // The output pointer runs on from row to row without padding, while the input restarts at each
    // stride: a 16-bit row of width 3 reads 6 of its 8 bytes and writes 9.
    for (size_t x = 0; x < width; ++x, in += bytesPerPixel, staging += kStagedPixelBytes) {
      const Bgr bgr = colour(in);
      staging[0] = bgr.blue;
      staging[1] = bgr.green;
      staging[2] = bgr.red;
    }
  }
}

}  // namespace

void StageFrom8(const uint8_t* pixels, uint8_t* staging, uint16_t width, uint16_t height, const uint8_t* colourTable) {
  StageRows(pixels, 1, staging, width, height, PaletteReader{colourTable});
}

void StageFrom16(const uint8_t* pixels, uint8_t* staging, uint16_t width, uint16_t height) {
  StageRows(pixels, 2, staging, width, height, Rgb555Colour);
}
