// The conversion and group fetch of rgb_to_yuv.h as inline code with the
// tables that make them cheap, so that the Compressed encoder converts each
// group in the loop that codes the previous one and the two overlap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/dib_pixels.h"
#include "codec/rgb_to_yuv.h"

namespace rgb_to_yuv_inline {

inline constexpr unsigned kRedWeight = 299;
inline constexpr unsigned kGreenWeight = 587;
inline constexpr unsigned kBlueWeight = 114;
inline constexpr unsigned kWeightScale = 1000;
// The weights add up to the scale, so luma never exceeds 255.
static_assert(kRedWeight + kGreenWeight + kBlueWeight == kWeightScale);

constexpr unsigned WeightedSum(Bgr p) {
  return kRedWeight * p.red + kGreenWeight * p.green + kBlueWeight * p.blue;
}

// weight x component for every component value: three loads instead of
// three products per pixel.
struct WeightTable {
  uint32_t entry[256];
};

constexpr WeightTable MakeWeightTable(unsigned weight) {
  WeightTable table{};
  for (unsigned c = 0; c < 256; ++c) table.entry[c] = weight * c;
  return table;
}

inline constexpr WeightTable kRedLuma = MakeWeightTable(kRedWeight);
inline constexpr WeightTable kGreenLuma = MakeWeightTable(kGreenWeight);
inline constexpr WeightTable kBlueLuma = MakeWeightTable(kBlueWeight);

// The largest magnitudes of blue - Y and red - Y, so U and V stay within
// 2..255 for every input colour and need no limits.
inline constexpr int kBlueDiffRange = 226;
inline constexpr int kRedDiffRange = 179;
inline constexpr int kChromaHalfRange = 127;
inline constexpr int kChromaOffset = 128;

// WeightedSum(p) / kWeightScale, rounded down.
inline uint8_t Luma(Bgr p) {
  return static_cast<uint8_t>(
      (kRedLuma.entry[p.red] + kGreenLuma.entry[p.green] + kBlueLuma.entry[p.blue]) / kWeightScale);
}

inline YuvSample Yuv(Bgr p) {
  const uint8_t y = Luma(p);
  // The division truncates toward zero; stored frames depend on that rounding.
  const int u = kChromaHalfRange * (p.blue - y) / kBlueDiffRange + kChromaOffset;
  const int v = kChromaHalfRange * (p.red - y) / kRedDiffRange + kChromaOffset;
  return {y, static_cast<uint8_t>(u), static_cast<uint8_t>(v)};
}

// The four pixels from `pixels`, bytesPerPixel apart, read by colour(): the
// colour of pixel 0 and the luma of all four.
template <class Colour>
inline YuvGroup FetchGroup(const uint8_t* pixels, size_t bytesPerPixel, Colour colour) {
  const YuvSample first = Yuv(colour(pixels));
  return {{first.y, Luma(colour(pixels + bytesPerPixel)), Luma(colour(pixels + 2 * bytesPerPixel)),
           Luma(colour(pixels + 3 * bytesPerPixel))},
          first.u,
          first.v};
}

// The weighted sums of a 5-5-5 pixel's low byte and high byte, each taken
// alone. The fields share no bits, so the two add up to the sum of the
// whole pixel: two loads instead of three fields and three loads.
struct Rgb555LumaTable {
  uint32_t low[256];
  uint32_t high[256];
};

constexpr Rgb555LumaTable MakeRgb555LumaTable() {
  Rgb555LumaTable table{};
  for (unsigned b = 0; b < 256; ++b) {
    const uint8_t lowByte[2] = {static_cast<uint8_t>(b), 0};
    const uint8_t highByte[2] = {0, static_cast<uint8_t>(b)};
    table.low[b] = WeightedSum(Rgb555Colour(lowByte));
    table.high[b] = WeightedSum(Rgb555Colour(highByte));
  }
  return table;
}

inline constexpr Rgb555LumaTable kRgb555Luma = MakeRgb555LumaTable();

inline uint8_t Rgb555Luma(const uint8_t* pixel) {
  return static_cast<uint8_t>((kRgb555Luma.low[pixel[0]] + kRgb555Luma.high[pixel[1]]) /
                              kWeightScale);
}

inline YuvGroup FetchGroup555(const uint8_t* pixels) {
  const YuvSample first = Yuv(Rgb555Colour(pixels));
  return {{first.y, Rgb555Luma(pixels + 2), Rgb555Luma(pixels + 4), Rgb555Luma(pixels + 6)},
          first.u,
          first.v};
}

// Every colour-table entry converted once per frame, so that an 8-bit group
// costs four lookups; the same results as converting pixel by pixel.
struct PaletteYuv {
  YuvSample entry[256];
};

inline void ConvertPalette(const uint8_t* colourTable, PaletteYuv& palette) {
  for (unsigned i = 0; i < 256; ++i) {
    palette.entry[i] = Yuv(PaletteColour(colourTable, static_cast<uint8_t>(i)));
  }
}

inline YuvGroup FetchGroup(const uint8_t* pixels, const PaletteYuv& palette) {
  const YuvSample& first = palette.entry[pixels[0]];
  return {{first.y, palette.entry[pixels[1]].y, palette.entry[pixels[2]].y,
           palette.entry[pixels[3]].y},
          first.u,
          first.v};
}

}  // namespace rgb_to_yuv_inline
