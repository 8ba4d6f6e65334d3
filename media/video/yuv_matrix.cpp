/*
 * Converts between RGB and YCbCr by adding table entries instead of multiplying for each pixel.
 * Make fills one set of tables per range at compile time and Of picks the set; single samples and
 * rows then go through Convert or Invert, apart from the luma-only loop, which adds the three Y
 * shares itself. Sums stay scaled by 2^16 until Limit shifts and clamps them. The tables are
 * constant, so no setup call is needed.
 */
#include "media/video/yuv_matrix.h"

#include <array>

namespace {

constexpr double kRed = 0.299;
constexpr double kBlue = 0.114;
// Derived, so that the three weights add up to 1: white then reaches the top of the luma span and
// greys get a chroma of 128.
constexpr double kGreen = 1 - kRed - kBlue;
constexpr int kShift = 16;
constexpr int32_t kHalf = 1 << (kShift - 1);

using Table = std::array<int32_t, 256>;

// Each 8-bit value's share of each result, scaled by 2^16; the offsets
// (16 or 128) and the rounding half are in the first table of each sum.
struct Tables {
  Table yr, yg, yb, cbr, cbg, cbb, crg, crb;  // RGB to YCbCr (Cr's red share is Cb's blue share)
  Table ry, rcr, gcb, gcr, bcb;               // YCbCr to RGB
};

// The cast cuts towards zero, so the half takes the sign of the value; negative shares round as
// evenly as positive ones.
constexpr int32_t Fixed(double value) { return static_cast<int32_t>(value * (1 << kShift) + (value < 0 ? -0.5 : 0.5)); }

constexpr Tables Make(double lumaSpan, double chromaSpan, int yOffset) {
  const double ys = lumaSpan / 255.0, cs = chromaSpan / 255.0;
  // Scaled so that full blue alone moves Cb, and full red alone moves Cr, by half the chroma span:
  // 112 steps in video range.
  const double cbScale = cs / (2 * (1 - kBlue)), crScale = cs / (2 * (1 - kRed));
  Tables t{};
  for (int v = 0; v < 256; ++v) {
    t.yr[v] = Fixed(ys * kRed * v) + (yOffset << kShift) + kHalf;
    t.yg[v] = Fixed(ys * kGreen * v);
    t.yb[v] = Fixed(ys * kBlue * v);
    t.cbr[v] = Fixed(-cbScale * kRed * v) + (128 << kShift) + kHalf;
    t.cbg[v] = Fixed(-cbScale * kGreen * v);
    t.cbb[v] = Fixed(cbScale * (1 - kBlue) * v);  // equal to Cr's share of red: both are cs / 2
    t.crg[v] = Fixed(-crScale * kGreen * v);
    t.crb[v] = Fixed(-crScale * kBlue * v);
    // Chroma is stored around 128, so 128 itself contributes nothing on the way back to RGB.
    const int c = v - 128;
    t.ry[v] = Fixed((v - yOffset) / ys) + kHalf;
    t.rcr[v] = Fixed(2 * (1 - kRed) / cs * c);
    t.gcb[v] = Fixed(-2 * (1 - kBlue) * kBlue / (kGreen * cs) * c);
    t.gcr[v] = Fixed(-2 * (1 - kRed) * kRed / (kGreen * cs) * c);
    t.bcb[v] = Fixed(2 * (1 - kBlue) / cs * c);
  }
  return t;
}

constexpr Tables kVideo = Make(219, 224, 16);
constexpr Tables kFull = Make(255, 255, 0);

const Tables& Of(YuvRange range) { return range == YuvRange::Full ? kFull : kVideo; }

inline uint8_t Limit(int32_t scaled) {
  const int32_t value = scaled >> kShift;  // the half is in the sum: rounds to the nearest
  return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

inline Ycbcr Convert(const Tables& t, uint8_t r, uint8_t g, uint8_t b) {
  return {Limit(t.yr[r] + t.yg[g] + t.yb[b]), Limit(t.cbr[r] + t.cbg[g] + t.cbb[b]),
          Limit((128 << kShift) + kHalf + t.cbb[r] + t.crg[g] + t.crb[b])};
}

inline void Invert(const Tables& t, uint8_t y, uint8_t cb, uint8_t cr, uint8_t& r, uint8_t& g, uint8_t& b) {
  // Used once in each of the three sums, so each gets the rounding half exactly once.
  const int32_t luma = t.ry[y];
  r = Limit(luma + t.rcr[cr]);
  g = Limit(luma + t.gcb[cb] + t.gcr[cr]);
  b = Limit(luma + t.bcb[cb]);
}

}  // namespace

Ycbcr RgbToYcbcr(uint8_t red, uint8_t green, uint8_t blue, YuvRange range) {
  return Convert(Of(range), red, green, blue);
}

void YcbcrToRgb(Ycbcr sample, YuvRange range, uint8_t& red, uint8_t& green, uint8_t& blue) {
  Invert(Of(range), sample.y, sample.cb, sample.cr, red, green, blue);
}

void BgrRowToYcbcr(const uint8_t* bgr, uint32_t width, YuvRange range, uint8_t* y, uint8_t* cb, uint8_t* cr) {
  const Tables& t = Of(range);
  // One missing chroma pointer is enough to skip both planes; the other is then left unwritten.
  if (cb == nullptr || cr == nullptr) {
    for (uint32_t x = 0; x < width; ++x, bgr += 3) y[x] = Limit(t.yr[bgr[2]] + t.yg[bgr[1]] + t.yb[bgr[0]]);
    return;
  }
  for (uint32_t x = 0; x < width; ++x, bgr += 3) {
    const Ycbcr sample = Convert(t, bgr[2], bgr[1], bgr[0]);
    y[x] = sample.y;
    cb[x] = sample.cb;
    cr[x] = sample.cr;
  }
}

void YcbcrRowToBgr(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint32_t width, unsigned chromaShift,
                   YuvRange range, uint8_t* bgr) {
  const Tables& t = Of(range);
  for (uint32_t x = 0; x < width; ++x, bgr += 3) {
    // With a shift of 1, a row of 5 pixels reads chroma samples 0, 0, 1, 1, 2, so an odd width
    // needs (width + 1) / 2 samples.
    const uint32_t c = x >> chromaShift;
    Invert(t, y[x], cb[c], cr[c], bgr[2], bgr[1], bgr[0]);
  }
}
