/*
 * Builds the screen surface and converts between logical colours, the mode's pixel values and the
 * RGB a monitor shows. PhysicalColour goes from a logical colour to a pixel value and ShownColour
 * goes back, with some loss, since packing drops low bits and palette modes pick the nearest
 * static entry. FillScreen and PixelAt work on the stored pixel values, so a colour has to pass
 * through PhysicalColour before it is painted. The mode set by MakeDisplay decides which layout or
 * palette applies.
 */
#include "machine/display.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "machine/system_palette.h"

namespace machine {
namespace {

uint8_t Red(uint32_t colour) { return static_cast<uint8_t>(colour); }
uint8_t Green(uint32_t colour) { return static_cast<uint8_t>(colour >> 8); }
uint8_t Blue(uint32_t colour) { return static_cast<uint8_t>(colour >> 16); }

// Takes the lowest bits of value, so callers only shift their field down. bits must be 4 to 8, or
// a shift count goes out of range. The 5-bit value 0x10 becomes 0x80 | 0x04 = 0x84.
uint8_t Widen(uint32_t value, unsigned bits) {
  value &= (1u << bits) - 1;
  // Repeat the top bits into the low ones, so full scale is 255.
  return static_cast<uint8_t>((value << (8 - bits)) | (value >> (2 * bits - 8)));
}

// Compares squared RGB distances, which order the entries as true distances would without a square
// root. On a tie the lower index wins, because only a strictly smaller distance replaces the best.
uint32_t NearestStaticEntry(const std::vector<Rgb8>& palette, uint32_t colour) {
  uint32_t best = 0;
  int32_t bestDistance = std::numeric_limits<int32_t>::max();
  for (size_t i = 0; i < palette.size(); ++i) {
    // Other entries are passed over even when they match exactly.
    if (!IsStaticEntry(palette.size(), i)) continue;
    const int32_t dr = palette[i].red - Red(colour);
    const int32_t dg = palette[i].green - Green(colour);
    const int32_t db = palette[i].blue - Blue(colour);
    const int32_t distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<uint32_t>(i);
    }
  }
  return best;
}

}  // namespace

Display MakeDisplay(const DisplayDescription& description) {
  Display display;
  display.mode = description.mode;
  display.width = description.width;
  display.height = description.height;
  display.colourInfoSetsBit15 = description.colourInfoSetsBit15;
  // The RGB modes leave the palette empty, as their pixels carry the colour themselves.
  if (description.mode == DisplayMode::Palette4) display.palette = VgaPalette();
  if (description.mode == DisplayMode::Palette8) display.palette = SystemPalette256();
  display.screen.assign(size_t(description.width) * size_t(description.height), 0);
  return display;
}

// Packing cuts off low bits without rounding. Red 255, green 128, blue 0 gives 0x7E00 in 5-5-5,
// 0xFC00 in 5-6-5 and 0xFE00 in 6-6-4.
uint32_t PhysicalColour(const Display& display, uint32_t colour) {
  const uint32_t r = Red(colour);
  const uint32_t g = Green(colour);
  const uint32_t b = Blue(colour);
  switch (display.mode) {
    case DisplayMode::Palette4:
    case DisplayMode::Palette8: return NearestStaticEntry(display.palette, colour);
    case DisplayMode::Rgb555: return (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3;
    case DisplayMode::Rgb565: return (r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3;
    case DisplayMode::Rgb664: return (r & 0xFC) << 8 | (g & 0xFC) << 2 | b >> 4;
    case DisplayMode::Rgb24:
    case DisplayMode::Rgb32: return b | g << 8 | r << 16;  // bytes blue, green, red
  }
  return 0;
}

Rgb8 ShownColour(const Display& display, uint32_t pixel) {
  switch (display.mode) {
    case DisplayMode::Palette4:
    // The mask drops stray high bits, so the index stays below 16 or 256.
    case DisplayMode::Palette8: return display.palette[pixel & PixelMask(display.mode)];
    case DisplayMode::Rgb555: return {Widen(pixel >> 10, 5), Widen(pixel >> 5, 5), Widen(pixel, 5)};
    case DisplayMode::Rgb565: return {Widen(pixel >> 11, 5), Widen(pixel >> 5, 6), Widen(pixel, 5)};
    case DisplayMode::Rgb664: return {Widen(pixel >> 10, 6), Widen(pixel >> 4, 6), Widen(pixel, 4)};
    case DisplayMode::Rgb24:
    case DisplayMode::Rgb32:
      return {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel)};
  }
  return {};
}

uint32_t PixelMask(DisplayMode mode) {
  switch (mode) {
    case DisplayMode::Palette4: return 0xF;
    case DisplayMode::Palette8: return 0xFF;
    case DisplayMode::Rgb555: return 0x7FFF;
    case DisplayMode::Rgb565:
    case DisplayMode::Rgb664: return 0xFFFF;
    case DisplayMode::Rgb24:
    case DisplayMode::Rgb32: return 0xFFFFFF;
  }
  return 0;
}

// Does no clipping: the point must lie on the screen.
uint32_t PixelAt(const Display& display, int32_t x, int32_t y) {
  return display.screen[size_t(y) * size_t(display.width) + size_t(x)];
}

void FillScreen(Display& display, const Rect& r, uint32_t pixel) {
  const Span columns = ClipSpan(r.x, r.width, 0, display.width);
  const Span rows = ClipSpan(r.y, r.height, 0, display.height);
  // Needed before the first row is filled, since that fill does not look at the row count and
  // would paint a row for a rectangle wholly above or below the screen.
  if (rows.first == rows.last || columns.first == columns.last) return;
  // One row by pixels, the others copied from it: windows are painted
  // often, and a copy is the cheapest loop there is.
  const auto width = size_t(display.width);
  // Both spans are half-open: last is one past the final row or column.
  uint32_t* first = display.screen.data() + size_t(rows.first) * width + size_t(columns.first);
  const auto count = size_t(columns.last - columns.first);
  std::fill_n(first, count, pixel);
  for (int32_t y = rows.first + 1; y < rows.last; ++y)
    std::memcpy(first + size_t(y - rows.first) * width, first, count * sizeof *first);
}

}  // namespace machine
