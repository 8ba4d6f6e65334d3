/*
 * Keeps the windows' rectangles and visibility, and repaints the display whenever a change alters
 * what should be seen. The public functions look a handle up through Find, change the stored
 * window, then pass the affected outer rectangles to RepaintArea. That fills the desktop first and
 * paints the visible windows over it in map order, so a later handle ends up on top.
 */
#include "machine/window_manager.h"

#include "machine/machine.h"

namespace machine {
namespace {

// An unknown handle is reported as a fault here, so callers just return on null.
Window* Find(Machine& machine, uint16_t window) {
  const auto found = machine.windows.windows.find(window);
  if (found != machine.windows.windows.end()) return &found->second;
  Report(machine.faults, FaultKind::WindowUnknown, window);
  return nullptr;
}

// The screen rectangle of a window with its frame and caption.
Rect OuterRect(const Window& window) {
  // The caption adds to the top alone: a client at 100,100 of 320 by 240 gives 96,78 of 328 by
  // 266.
  const Rect& c = window.client;
  return {static_cast<int16_t>(c.x - kWindowBorder), static_cast<int16_t>(c.y - kWindowBorder - kWindowCaption),
          static_cast<int16_t>(c.width + 2 * kWindowBorder),
          static_cast<int16_t>(c.height + 2 * kWindowBorder + kWindowCaption)};
}

// The part of r inside area; empty when they do not meet.
Rect Intersection(const Rect& r, const Rect& area) {
  const Span columns = ClipSpan(r.x, r.width, area.x, int32_t{area.x} + area.width);
  const Span rows = ClipSpan(r.y, r.height, area.y, int32_t{area.y} + area.height);
  return {static_cast<int16_t>(columns.first), static_cast<int16_t>(rows.first),
          static_cast<int16_t>(columns.last - columns.first), static_cast<int16_t>(rows.last - rows.first)};
}

void Paint(Machine& machine, const Window& window, const Rect& area) {
  Display& display = machine.display;
  const Rect& c = window.client;
  const Rect caption{c.x, static_cast<int16_t>(c.y - kWindowCaption), c.width, kWindowCaption};
  // The frame colour fills the whole outer rectangle; caption and client then cover its inside,
  // leaving the border. Reversing the order would hide both.
  FillScreen(display, Intersection(OuterRect(window), area), PhysicalColour(display, kFrameColour));
  FillScreen(display, Intersection(caption, area), PhysicalColour(display, kCaptionColour));
  FillScreen(display, Intersection(c, area), PhysicalColour(display, kClientColour));
}

// The desktop and every shown window, in the order they were made, inside
// area only: what lies outside it, drawing included, stays as it is.
void RepaintArea(Machine& machine, const Rect& area) {
  Display& display = machine.display;
  FillScreen(display, area, PhysicalColour(display, kDesktopColour));
  for (const auto& [handle, window] : machine.windows.windows) {
    if (window.visible) Paint(machine, window, area);
  }
}

}  // namespace

uint16_t AddWindow(Machine& machine, const Rect& client, bool visible) {
  const uint16_t handle = machine.nextHandle++;
  // The window must be stored before the repaint, which draws from the map.
  const Window& window = machine.windows.windows[handle] = {client, visible};
  if (visible) RepaintArea(machine, OuterRect(window));
  return handle;
}

void MoveWindow(Machine& machine, uint16_t window, const Rect& client) {
  Window* found = Find(machine, window);
  if (found == nullptr) return;
  // Taken before the client changes, because the old place is needed to erase the window there.
  const Rect before = OuterRect(*found);
  found->client = client;
  if (!found->visible) return;
  // The window already has its new position, so this pass restores what lay beneath the old one,
  // and the next draws it where it is now.
  RepaintArea(machine, before);
  RepaintArea(machine, OuterRect(*found));
}

int16_t ShowWindow(Machine& machine, uint16_t window, int16_t command) {
  Window* found = Find(machine, window);
  if (found == nullptr) return 0;
  const bool wasVisible = found->visible;
  found->visible = command != SW_HIDE;
  // Showing a window that is already shown repaints nothing, so what was drawn in it survives.
  if (found->visible != wasVisible) RepaintArea(machine, OuterRect(*found));
  return wasVisible ? 1 : 0;
}

void ClientToScreen(Machine& machine, uint16_t window, Point& point) {
  // The desktop has no entry in the map and its origin is the screen's, so the point is already
  // right. An unknown handle also leaves the point unchanged, but with a fault.
  if (window == kDesktopWindow) return;
  const Window* found = Find(machine, window);
  if (found == nullptr) return;
  point.x = static_cast<int16_t>(point.x + found->client.x);
  point.y = static_cast<int16_t>(point.y + found->client.y);
}

uint16_t GetDesktopWindow(const Machine&) { return kDesktopWindow; }

const Window* LookupWindow(Machine& machine, uint16_t window) { return Find(machine, window); }

void RepaintScreen(Machine& machine) { RepaintArea(machine, {0, 0, machine.display.width, machine.display.height}); }

}  // namespace machine
