/*
 * Answers the driver's colour query through PhysicalColour and its size queries from the display's
 * fields, changing nothing in the machine.
 */
#include "machine/display_driver.h"

#include "machine/machine_state.h"

namespace machine {

uint32_t ColorInfo(const Machine& machine, uint32_t colour, uint32_t* physical) {
  const Display& display = machine.display;
  uint32_t value = PhysicalColour(display, colour);
  // A 5-5-5 value fills bits 0 to 14, so white is returned as 0xFFFF instead of 0x7FFF; PixelMask
  // removes the extra bit again.
  if (display.mode == DisplayMode::Rgb555 && display.colourInfoSetsBit15) value |= 0x8000;
  if (physical != nullptr) *physical = value;
  return value;
}

int16_t GetSystemMetrics(const Machine& machine, int16_t index) {
  switch (index) {
    case SM_CXSCREEN: return machine.display.width;
    case SM_CYSCREEN: return machine.display.height;
    default: return 0;
  }
}

}  // namespace machine
