// RGB to YUV of the Compressed encoder: weights in thousandths, and the
// colour of a group taken from its first pixel alone.
#include "compress/rgb_to_yuv.h"

#include <cstddef>

#include "compress/dib_pixels.h"
#include "compress/zyuv_formats.h"

namespace {

constexpr unsigned kRedWeight = 299;
constexpr unsigned kGreenWeight = 587;
constexpr unsigned kBlueWeight = 114;
constexpr unsigned kWeightScale = 1000;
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

constexpr WeightTable kRedLuma = MakeWeightTable(kRedWeight);
constexpr WeightTable kGreenLuma = MakeWeightTable(kGreenWeight);
constexpr WeightTable kBlueLuma = MakeWeightTable(kBlueWeight);

// The largest magnitudes of blue - Y and red - Y, so U and V stay within
// 2..255 for every input colour and need no limits.
constexpr int kBlueDiffRange = 226;
constexpr int kRedDiffRange = 179;
constexpr int kChromaHalfRange = 127;
constexpr int kChromaOffset = 128;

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

// One group from `pixels`, bytesPerPixel apart, read by colour().
template <class Colour>
inline YuvGroup Fetch(const uint8_t* pixels, size_t bytesPerPixel, Colour colour) {
  const YuvSample first = Yuv(colour(pixels));
  return {{first.y, Luma(colour(pixels + bytesPerPixel)), Luma(colour(pixels + 2 * bytesPerPixel)),
           Luma(colour(pixels + 3 * bytesPerPixel))},
          first.u,
          first.v};
}

template <class Colour>
inline void FetchRun(const uint8_t* pixels, size_t bytesPerPixel, unsigned count, YuvGroup* groups,
                     Colour colour) {
  const size_t bytesPerGroup = kPixelsPerGroup * bytesPerPixel;
  for (unsigned g = 0; g < count; ++g) groups[g] = Fetch(pixels + g * bytesPerGroup, bytesPerPixel, colour);
}

}  // namespace

uint8_t RgbToLuma(uint8_t blue, uint8_t green, uint8_t red) { return Luma({blue, green, red}); }

YuvSample RgbToYuv(uint8_t blue, uint8_t green, uint8_t red) { return Yuv({blue, green, red}); }

YuvGroup FetchGroup8(const uint8_t* pixels, const uint8_t* colourTable) {
  return Fetch(pixels, 1, PaletteReader{colourTable});
}

YuvGroup FetchGroup16(const uint8_t* pixels) { return Fetch(pixels, 2, Rgb555Colour); }

YuvGroup FetchGroup24(const uint8_t* pixels) { return Fetch(pixels, 3, Rgb24Colour); }

void FetchGroups8(const uint8_t* pixels, const uint8_t* colourTable, unsigned count, YuvGroup* groups) {
  FetchRun(pixels, 1, count, groups, PaletteReader{colourTable});
}

void FetchGroups16(const uint8_t* pixels, unsigned count, YuvGroup* groups) {
  FetchRun(pixels, 2, count, groups, Rgb555Colour);
}

void FetchGroups24(const uint8_t* pixels, unsigned count, YuvGroup* groups) {
  FetchRun(pixels, 3, count, groups, Rgb24Colour);
}
