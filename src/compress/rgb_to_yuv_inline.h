// The conversion and group fetch of rgb_to_yuv.h as inline code, so that
// the Compressed encoder converts each group in the same loop that codes
// the previous one and the two overlap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compress/dib_pixels.h"
#include "compress/rgb_to_yuv.h"

namespace rgb_to_yuv_inline {

inline constexpr unsigned kRedWeight = 299;
inline constexpr unsigned kGreenWeight = 587;
inline constexpr unsigned kBlueWeight = 114;
inline constexpr unsigned kWeightScale = 1000;
// The weights add up to the scale, so luma never exceeds 255.
static_assert(kRedWeight + kGreenWeight + kBlueWeight == kWeightScale);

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

}  // namespace rgb_to_yuv_inline
