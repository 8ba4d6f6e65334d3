// The device contexts and brushes GDI has handed out.
#pragma once

#include <cstdint>
#include <map>

namespace machine {

struct DeviceContext {
  uint16_t window = 0;  // 0 for the desktop
  uint16_t brush = 0;   // the selected brush
};

struct Brush {
  uint32_t colour = 0;  // logical colour
};

struct Gdi {
  std::map<uint16_t, DeviceContext> contexts;
  std::map<uint16_t, Brush> brushes;
};

}  // namespace machine
