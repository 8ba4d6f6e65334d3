#include "cli/demo/test_picture.h"

#include <algorithm>
#include <cmath>

namespace {

struct Rgb {
  uint8_t red, green, blue;
};

constexpr Rgb kBars[] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                         {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};

// Digits 0 to 9 in 3 x 5 cells, top row in the high bits.
constexpr uint16_t kDigitGlyphs[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

uint8_t Clamp8(double value) { return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0)); }

Rgb Hue(double position) {
  const double h = position * 6.0;
  const double f = h - std::floor(h);
  const auto up = Clamp8(255.0 * f);
  const auto down = Clamp8(255.0 * (1.0 - f));
  switch (static_cast<int>(h) % 6) {
    case 0: return {255, up, 0};
    case 1: return {down, 255, 0};
    case 2: return {0, 255, up};
    case 3: return {0, down, 255};
    case 4: return {up, 0, 255};
    default: return {255, 0, down};
  }
}

bool DigitStroke(int x, int y) {
  constexpr int kScale = 2;
  constexpr int kCellWidth = 4 * kScale;
  const int cell = x / kCellWidth;
  const int column = x % kCellWidth / kScale;
  const int row = y / kScale;
  if (column > 2 || row > 4) return false;
  return (kDigitGlyphs[cell % 10] >> (14 - 3 * row - column) & 1) != 0;
}

// How far the moving parts have gone by frame t, in pixels.
constexpr int kBarsStep = 4;
constexpr int kTextStep = 2;
constexpr double kHueStep = 1.0 / 90.0;  // of the whole hue circle
constexpr double kRingPhaseStep = 0.4;

// The fine-detail band, x and y counted from its top left corner.
Rgb Detail(int x, int y, int width, int bandHeight, int t) {
  const int third = width / 3;
  if (x < third) {
    // Zone plate: rings that get finer towards the edge.
    const double dx = x - third / 2.0;
    const double dy = y - bandHeight / 2.0;
    const auto v = Clamp8(127.5 + 127.5 * std::cos((dx * dx + dy * dy) * 0.02 - t * kRingPhaseStep));
    return {v, v, v};
  }
  if (x < 2 * third) {
    if (y < bandHeight / 2) return ((x + y) & 1) ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    // One-pixel lines in the colours that 4:1:1 chroma smears.
    switch (x % 4) {
      case 0: return {255, 0, 0};
      case 1: return {255, 255, 255};
      case 2: return {0, 0, 255};
      default: return {0, 0, 0};
    }
  }
  const int textX = x - 2 * third + t * kTextStep;
  const int line = y / 14;
  const bool ink = DigitStroke(textX + 3 * line, y % 14);
  return ink ? Rgb{250, 250, 250} : Rgb{30, 40, 90};
}

Rgb PixelAt(int x, int y, int width, int height, int t) {
  const int barsEnd = height / 3;
  const int hueEnd = barsEnd + height / 6;
  const int greyEnd = hueEnd + height / 6;
  if (y < barsEnd) return kBars[(x + width - t * kBarsStep % width) % width * 8 / width];
  if (y < hueEnd) {
    const double hue = static_cast<double>(x) / width + t * kHueStep;
    return Hue(hue - std::floor(hue));
  }
  if (y < greyEnd) {
    const auto v = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
    return {v, v, v};
  }
  return Detail(x, y - greyEnd, width, height - greyEnd, t);
}

}  // namespace

Bitmap MakeTestPicture(uint16_t width, uint16_t height, uint32_t frame) {
  Bitmap picture = MakeBitmap(width, height, 24);
  const uint64_t stride = DibRowBytes(width, 24);
  for (int y = 0; y < height; ++y) {
    // y counts from the top; the DIB stores the bottom row first.
    uint8_t* bgr = picture.pixels.data() + (height - 1 - y) * stride;
    for (int x = 0; x < width; ++x, bgr += 3) {
      const Rgb colour = PixelAt(x, y, width, height, static_cast<int>(frame));
      bgr[0] = colour.blue;
      bgr[1] = colour.green;
      bgr[2] = colour.red;
    }
  }
  return picture;
}
