// RGB to YUV of the Compressed encoder: weights in thousandths, and the
// colour of a group taken from its first pixel alone.
#include "compress/rgb_to_yuv.h"

#include "compress/dib_pixels.h"

namespace {

constexpr unsigned kRedWeight = 299;
constexpr unsigned kGreenWeight = 587;
constexpr unsigned kBlueWeight = 114;
constexpr unsigned kWeightScale = 1000;
// The weights add up to the scale, so luma never exceeds 255.
static_assert(kRedWeight + kGreenWeight + kBlueWeight == kWeightScale);

// The largest magnitudes of blue - Y and red - Y, so U and V stay within
// 2..255 for every input colour and need no limits.
constexpr int kBlueDiffRange = 226;
constexpr int kRedDiffRange = 179;
constexpr int kChromaHalfRange = 127;
constexpr int kChromaOffset = 128;

YuvGroup ConvertGroup(Bgr p0, Bgr p1, Bgr p2, Bgr p3) {
  const YuvSample first = RgbToYuv(p0.blue, p0.green, p0.red);
  return {{first.y, RgbToLuma(p1.blue, p1.green, p1.red), RgbToLuma(p2.blue, p2.green, p2.red),
           RgbToLuma(p3.blue, p3.green, p3.red)},
          first.u,
          first.v};
}

}  // namespace

uint8_t RgbToLuma(uint8_t blue, uint8_t green, uint8_t red) {
  return static_cast<uint8_t>((kRedWeight * red + kGreenWeight * green + kBlueWeight * blue) /
                              kWeightScale);
}

YuvSample RgbToYuv(uint8_t blue, uint8_t green, uint8_t red) {
  const uint8_t y = RgbToLuma(blue, green, red);
  // The division truncates toward zero; stored frames depend on that rounding.
  const int u = kChromaHalfRange * (blue - y) / kBlueDiffRange + kChromaOffset;
  const int v = kChromaHalfRange * (red - y) / kRedDiffRange + kChromaOffset;
  return {y, static_cast<uint8_t>(u), static_cast<uint8_t>(v)};
}

YuvGroup FetchGroup8(const uint8_t* pixels, const uint8_t* colourTable) {
  return ConvertGroup(PaletteColour(colourTable, pixels[0]), PaletteColour(colourTable, pixels[1]),
                      PaletteColour(colourTable, pixels[2]), PaletteColour(colourTable, pixels[3]));
}

YuvGroup FetchGroup16(const uint8_t* pixels) {
  return ConvertGroup(Rgb555Colour(pixels), Rgb555Colour(pixels + 2), Rgb555Colour(pixels + 4),
                      Rgb555Colour(pixels + 6));
}

YuvGroup FetchGroup24(const uint8_t* pixels) {
  return ConvertGroup(Rgb24Colour(pixels), Rgb24Colour(pixels + 3), Rgb24Colour(pixels + 6),
                      Rgb24Colour(pixels + 9));
}
