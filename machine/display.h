// The display adapter: the screen surface in the chosen mode, holding each
// pixel as the display's own value (a palette index or a packed colour), and
// the mapping of logical colours to those values. Its driver's calls are in
// display_driver.h.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/geometry.h"
#include "machine/image.h"
#include "machine/machine_description.h"

namespace machine {

struct Display {
  DisplayMode mode = DisplayMode::Palette8;
  int16_t width = 0;
  int16_t height = 0;
  bool colourInfoSetsBit15 = false;
  std::vector<Rgb8> palette;     // palette modes only
  std::vector<uint32_t> screen;  // width * height pixel values, rows top to bottom
};

Display MakeDisplay(const DisplayDescription& description);

// A logical colour as GDI gives it: red in bits 0-7, green 8-15, blue 16-23.
constexpr uint32_t Colour(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t{red} | uint32_t{green} << 8 | uint32_t{blue} << 16;
}

// The display's value for a logical colour: the nearest static palette
// entry, or the colour packed into the mode's layout.
uint32_t PhysicalColour(const Display& display, uint32_t colour);
// What the monitor shows for a pixel value.
Rgb8 ShownColour(const Display& display, uint32_t pixel);
// The bits of a pixel value that the mode uses (a 5-5-5 pixel ignores bit 15).
uint32_t PixelMask(DisplayMode mode);

uint32_t PixelAt(const Display& display, int32_t x, int32_t y);
// Fills the part of r (screen coordinates) that lies on the screen.
void FillScreen(Display& display, const Rect& r, uint32_t pixel);

}  // namespace machine
