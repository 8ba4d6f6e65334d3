/*
 * Converts single pixels between RGB and YCbCr in 16.16 fixed point. Make derives both directions
 * of the matrix at compile time, once for each range; Of picks the table at run time, and Limit
 * turns each scaled sum back into a byte.
 */
#include "video/yuv_matrix.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRed = 0.299;
constexpr double kBlue = 0.114;
// Taken as the remainder so that the weights add up to 1 and greys get neutral chroma.
constexpr double kGreen = 1 - kRed - kBlue;
constexpr int kShift = 16;
constexpr int32_t kHalf = 1 << (kShift - 1);

// Coefficients scaled by 2^16, worked out once from the matrix and the range.
struct Coefficients {
  int32_t yOffset;  // 16 or 0
  int32_t yr, yg, yb, cbr, cbg, cbb, crr, crg, crb;  // RGB to YCbCr
  int32_t ry, rcr, gcb, gcr, bcb;                    // YCbCr to RGB
};

// The cast truncates toward zero, so the half carries the value's sign: 0.587 becomes 38469.632,
// then 38470.
constexpr int32_t Fixed(double value) {
  return static_cast<int32_t>(value * (1 << kShift) + (value < 0 ? -0.5 : 0.5));
}

constexpr Coefficients Make(double lumaSpan, double chromaSpan, int32_t yOffset) {
  const double ys = lumaSpan / 255.0, cs = chromaSpan / 255.0;
  const double cbScale = cs / (2 * (1 - kBlue)), crScale = cs / (2 * (1 - kRed));
  // The values fill Coefficients by position and must keep its field order.
  return {yOffset,
          Fixed(ys * kRed),
          Fixed(ys * kGreen),
          Fixed(ys * kBlue),
          Fixed(-cbScale * kRed),
          Fixed(-cbScale * kGreen),
          Fixed(cbScale * (1 - kBlue)),
          Fixed(crScale * (1 - kRed)),
          Fixed(-crScale * kGreen),
          Fixed(-crScale * kBlue),
          Fixed(1 / ys),
          Fixed(2 * (1 - kRed) / cs),
          Fixed(-2 * (1 - kBlue) * kBlue / (kGreen * cs)),
          Fixed(-2 * (1 - kRed) * kRed / (kGreen * cs)),
          Fixed(2 * (1 - kBlue) / cs)};
}

constexpr Coefficients kVideo = Make(219, 224, 16);
constexpr Coefficients kFull = Make(255, 255, 0);

const Coefficients& Of(YuvRange range) { return range == YuvRange::Full ? kFull : kVideo; }

// Clamping comes before the cast, which would wrap: full-range blue 255 gives a Cb of 256, stored
// as 255.
uint8_t Limit(int32_t scaled) {
  // Arithmetic shift: rounds toward minus infinity after adding a half.
  return static_cast<uint8_t>(std::clamp((scaled + kHalf) >> kShift, 0, 255));
}

}  // namespace

// White in video range sums to 56284 * 255 plus the offset of 16, which gives a Y of 235.
Ycbcr RgbToYcbcr(uint8_t red, uint8_t green, uint8_t blue, YuvRange range) {
  const Coefficients& c = Of(range);
  const int32_t r = red, g = green, b = blue;
  return {Limit(c.yr * r + c.yg * g + c.yb * b + (c.yOffset << kShift)),
          Limit(c.cbr * r + c.cbg * g + c.cbb * b + (128 << kShift)),
          Limit(c.crr * r + c.crg * g + c.crb * b + (128 << kShift))};
}

void YcbcrToRgb(Ycbcr sample, YuvRange range, uint8_t& red, uint8_t& green, uint8_t& blue) {
  const Coefficients& c = Of(range);
  // Y below the offset goes negative here and ends at 0 unless chroma lifts it; video Y 235 with
  // neutral chroma gives 255.
  const int32_t y = c.ry * (sample.y - c.yOffset);
  const int32_t cb = sample.cb - 128, cr = sample.cr - 128;
  red = Limit(y + c.rcr * cr);
  green = Limit(y + c.gcb * cb + c.gcr * cr);
  blue = Limit(y + c.bcb * cb);
}
