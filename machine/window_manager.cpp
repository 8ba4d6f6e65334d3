#include "machine/window_manager.h"

#include "machine/machine.h"

namespace machine {
namespace {

Window* Find(Machine& machine, uint16_t window) {
  const auto found = machine.windows.windows.find(window);
  if (found != machine.windows.windows.end()) return &found->second;
  Report(machine.faults, FaultKind::WindowUnknown, window);
  return nullptr;
}

void Paint(Machine& machine, const Window& window) {
  Display& display = machine.display;
  const Rect& c = window.client;
  const Rect frame{static_cast<int16_t>(c.x - kWindowBorder),
                   static_cast<int16_t>(c.y - kWindowBorder - kWindowCaption),
                   static_cast<int16_t>(c.width + 2 * kWindowBorder),
                   static_cast<int16_t>(c.height + 2 * kWindowBorder + kWindowCaption)};
  const Rect caption{c.x, static_cast<int16_t>(c.y - kWindowCaption), c.width, kWindowCaption};
  FillScreen(display, frame, PhysicalColour(display, kFrameColour));
  FillScreen(display, caption, PhysicalColour(display, kCaptionColour));
  FillScreen(display, c, PhysicalColour(display, kClientColour));
}

}  // namespace

uint16_t AddWindow(Machine& machine, const Rect& client, bool visible) {
  const uint16_t handle = machine.nextHandle++;
  machine.windows.windows[handle] = {client, visible};
  if (visible) RepaintScreen(machine);
  return handle;
}

void MoveWindow(Machine& machine, uint16_t window, const Rect& client) {
  Window* found = Find(machine, window);
  if (found == nullptr) return;
  found->client = client;
  if (found->visible) RepaintScreen(machine);
}

int16_t ShowWindow(Machine& machine, uint16_t window, int16_t command) {
  Window* found = Find(machine, window);
  if (found == nullptr) return 0;
  const bool wasVisible = found->visible;
  found->visible = command != SW_HIDE;
  if (found->visible != wasVisible) RepaintScreen(machine);
  return wasVisible ? 1 : 0;
}

void ClientToScreen(Machine& machine, uint16_t window, Point& point) {
  if (window == kDesktopWindow) return;
  const Window* found = Find(machine, window);
  if (found == nullptr) return;
  point.x = static_cast<int16_t>(point.x + found->client.x);
  point.y = static_cast<int16_t>(point.y + found->client.y);
}

uint16_t GetDesktopWindow(const Machine&) { return kDesktopWindow; }

const Window* LookupWindow(Machine& machine, uint16_t window) { return Find(machine, window); }

void RepaintScreen(Machine& machine) {
  Display& display = machine.display;
  FillScreen(display, {0, 0, display.width, display.height}, PhysicalColour(display, kDesktopColour));
  for (const auto& [handle, window] : machine.windows.windows) {
    if (window.visible) Paint(machine, window);
  }
}

}  // namespace machine
