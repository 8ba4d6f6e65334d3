// Top-level windows on the screen: a client area at a screen position inside
// a frame and caption, shown or hidden. Showing, hiding or moving a window
// repaints the part of the screen it covered and covers now (desktop, then
// every shown window in the order they were made), as Windows would
// invalidate it; what a program drew there is lost, and drawing elsewhere
// stays. Windows do not clip each other's drawing.
#pragma once

#include <cstdint>

#include "machine/geometry.h"
#include "machine/window_state.h"

namespace machine {

struct Machine;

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
