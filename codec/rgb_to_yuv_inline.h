// The conversion and group fetch of rgb_to_yuv.h as inline code with the
// tables that make them cheap, so that the Compressed encoder converts each
// group in the loop that codes the previous one and the two overlap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/colour_weights.h"
#include "codec/dib_pixels.h"
#include "codec/yuv_sample.h"

namespace rgb_to_yuv_inline {

constexpr unsigned WeightedSum(Bgr p) {
  return kCompressedLuma.red * p.red + kCompressedLuma.green * p.green + kCompressedLuma.blue * p.blue;
}

// WeightedSum(p) / scale, rounded down.
inline uint8_t Luma(Bgr p) {
  const LumaTables<uint32_t>& t = kCompressedLumaTables;
  return static_cast<uint8_t>((t.red[p.red] + t.green[p.green] + t.blue[p.blue]) / kCompressedLuma.scale);
}

inline YuvSample Yuv(Bgr p) {
  const uint8_t y = Luma(p);
  // The division truncates toward zero; stored frames depend on that rounding.
  const CompressedChroma& c = kCompressedChroma;
  const int u = c.halfRange * (p.blue - y) / c.blueRange + c.offset;
  const int v = c.halfRange * (p.red - y) / c.redRange + c.offset;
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
  return static_cast<uint8_t>((kRgb555Luma.low[pixel[0]] + kRgb555Luma.high[pixel[1]]) / kCompressedLuma.scale);
}

inline YuvGroup FetchGroup555(const uint8_t* pixels) {
  const YuvSample first = Yuv(Rgb555Colour(pixels));
  return {{first.y, Rgb555Luma(pixels + 2), Rgb555Luma(pixels + 4), Rgb555Luma(pixels + 6)}, first.u, first.v};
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
  return {
      {first.y, palette.entry[pixels[1]].y, palette.entry[pixels[2]].y, palette.entry[pixels[3]].y}, first.u, first.v};
}

}  // namespace rgb_to_yuv_inline
