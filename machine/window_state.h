// The top-level windows the window manager keeps: each a client area at a
// screen position inside a frame and caption, shown or hidden.
#pragma once

#include <cstdint>
#include <map>

#include "machine/geometry.h"

namespace machine {

struct Window {
  Rect client;  // screen coordinates
  bool visible = false;
};

struct WindowManager {
  std::map<uint16_t, Window> windows;  // handles grow, so this is creation order
};

constexpr uint16_t kDesktopWindow = 0x0010;
constexpr int16_t kWindowBorder = 4;
constexpr int16_t kWindowCaption = 18;

}  // namespace machine
