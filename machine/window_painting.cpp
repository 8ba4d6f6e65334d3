/*
 * Rebuilds part of the screen from the window table, back to front: the desktop fills the area,
 * then each shown window is painted over it. Paint clips every fill to the area through
 * Intersection, so pixels outside are not touched.
 */
#include "machine/window_painting.h"

namespace machine {
namespace {

// The part of r inside area; empty when they do not meet.
Rect Intersection(const Rect& r, const Rect& area) {
  const Span columns = ClipSpan(r.x, r.width, area.x, int32_t{area.x} + area.width);
  const Span rows = ClipSpan(r.y, r.height, area.y, int32_t{area.y} + area.height);
  return {static_cast<int16_t>(columns.first), static_cast<int16_t>(rows.first),
          static_cast<int16_t>(columns.last - columns.first), static_cast<int16_t>(rows.last - rows.first)};
}

void Paint(Display& display, const Window& window, const Rect& area) {
  const Rect& c = window.client;
  const Rect caption{c.x, static_cast<int16_t>(c.y - kWindowCaption), c.width, kWindowCaption};
  // The frame colour fills the whole outer rectangle first; caption and client then cover all but
  // the border. Another order would bury them.
  FillScreen(display, Intersection(OuterRect(window), area), PhysicalColour(display, kFrameColour));
  FillScreen(display, Intersection(caption, area), PhysicalColour(display, kCaptionColour));
  FillScreen(display, Intersection(c, area), PhysicalColour(display, kClientColour));
}

}  // namespace

// A client area at (100, 100) of 200 by 150 gives (96, 78) and 208 by 176: 4 on every side, and 18
// more above for the caption.
Rect OuterRect(const Window& window) {
  const Rect& c = window.client;
  return {static_cast<int16_t>(c.x - kWindowBorder), static_cast<int16_t>(c.y - kWindowBorder - kWindowCaption),
          static_cast<int16_t>(c.width + 2 * kWindowBorder),
          static_cast<int16_t>(c.height + 2 * kWindowBorder + kWindowCaption)};
}

void RepaintArea(Display& display, const WindowManager& windows, const Rect& area) {
  FillScreen(display, area, PhysicalColour(display, kDesktopColour));
  for (const auto& [handle, window] : windows.windows) {
    if (window.visible) Paint(display, window, area);
  }
}

void RepaintScreen(Display& display, const WindowManager& windows) {
  RepaintArea(display, windows, {0, 0, display.width, display.height});
}

}  // namespace machine
