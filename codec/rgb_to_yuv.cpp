// RGB to YUV of the Compressed encoder, out of line; the code itself is
// inline in rgb_to_yuv_inline.h for the encoder's row loop.
#include "codec/rgb_to_yuv.h"

#include "codec/dib_pixels.h"
#include "codec/rgb_to_yuv_inline.h"

using rgb_to_yuv_inline::FetchGroup;

uint8_t RgbToLuma(uint8_t blue, uint8_t green, uint8_t red) { return rgb_to_yuv_inline::Luma({blue, green, red}); }

YuvSample RgbToYuv(uint8_t blue, uint8_t green, uint8_t red) { return rgb_to_yuv_inline::Yuv({blue, green, red}); }

YuvGroup FetchGroup8(const uint8_t* pixels, const uint8_t* colourTable) {
  return FetchGroup(pixels, 1, PaletteReader{colourTable});
}

YuvGroup FetchGroup16(const uint8_t* pixels) { return rgb_to_yuv_inline::FetchGroup555(pixels); }

YuvGroup FetchGroup24(const uint8_t* pixels) { return FetchGroup(pixels, 3, Rgb24Colour); }
