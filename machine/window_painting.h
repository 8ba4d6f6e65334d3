// How the screen looks under the windows: the desktop, then every shown
// window (frame, caption, white client) in the order they were made, as
// Windows paints what it invalidated. What a program drew is painted over.
#pragma once

#include <cstdint>

#include "machine/display.h"
#include "machine/geometry.h"
#include "machine/window_state.h"

namespace machine {

// Colours the screen is painted with.
constexpr uint32_t kDesktopColour = 0x808000;  // teal: red 0, green 128, blue 128
constexpr uint32_t kFrameColour = 0xC0C0C0;
constexpr uint32_t kCaptionColour = 0x800000;  // navy
constexpr uint32_t kClientColour = 0xFFFFFF;

// The screen rectangle of a window with its frame and caption.
Rect OuterRect(const Window& window);

// The desktop and every shown window inside area only: what lies outside
// it, drawing included, stays as it is.
void RepaintArea(Display& display, const WindowManager& windows, const Rect& area);
// The whole screen afresh.
void RepaintScreen(Display& display, const WindowManager& windows);

}  // namespace machine
