// Top-level windows on the screen: a client area at a screen position inside
// a frame and caption, shown or hidden. Showing, hiding or moving a window
// repaints the part of the screen it covered and covers now (desktop, then
// every shown window in the order they were made), as Windows would
// invalidate it; what a program drew there is lost, and drawing elsewhere
// stays. Windows do not clip each other's drawing.
#pragma once

#include <cstdint>
#include <map>

#include "machine/geometry.h"

namespace machine {

struct Machine;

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

// Colours the screen is painted with.
constexpr uint32_t kDesktopColour = 0x808000;  // teal: red 0, green 128, blue 128
constexpr uint32_t kFrameColour = 0xC0C0C0;
constexpr uint32_t kCaptionColour = 0x800000;  // navy
constexpr uint32_t kClientColour = 0xFFFFFF;

// A window whose client area lies at the given screen rectangle.
uint16_t AddWindow(Machine& machine, const Rect& client, bool visible = false);
void MoveWindow(Machine& machine, uint16_t window, const Rect& client);

constexpr int16_t SW_HIDE = 0;
constexpr int16_t SW_SHOW = 5;
// Any command but SW_HIDE shows the window. Returns non-zero when the window
// was visible before.
int16_t ShowWindow(Machine& machine, uint16_t window, int16_t command);
void ClientToScreen(Machine& machine, uint16_t window, Point& point);
uint16_t GetDesktopWindow(const Machine& machine);

// Null, with a fault reported, for an unknown handle.
const Window* LookupWindow(Machine& machine, uint16_t window);

// The whole screen afresh.
void RepaintScreen(Machine& machine);

}  // namespace machine
