/*
 * Keeps the table of windows up to date and repaints the screen where a change shows. Operations
 * on an existing window look it up through Find, which reports an unknown handle in the machine's
 * faults; the caller then returns without changing anything. Painting draws from the table, so
 * each change is stored before Repaint is called.
 */
#include "machine/window_manager.h"

#include "machine/machine_state.h"
#include "machine/window_painting.h"

namespace machine {
namespace {

Window* Find(Machine& machine, uint16_t window) {
  const auto found = machine.windows.windows.find(window);
  if (found != machine.windows.windows.end()) return &found->second;
  Report(machine.faults, FaultKind::WindowUnknown, window);
  return nullptr;
}

void Repaint(Machine& machine, const Rect& area) { RepaintArea(machine.display, machine.windows, area); }

}  // namespace

uint16_t AddWindow(Machine& machine, const Rect& client, bool visible) {
  const uint16_t handle = machine.nextHandle++;
  const Window& window = machine.windows.windows[handle] = {client, visible};
  if (visible) Repaint(machine, OuterRect(window));
  return handle;
}

void MoveWindow(Machine& machine, uint16_t window, const Rect& client) {
  Window* found = Find(machine, window);
  if (found == nullptr) return;
  // Taken before the client area changes, since the old rectangle is derived from it. Without it
  // the window's former image would stay on the screen.
  const Rect before = OuterRect(*found);
  found->client = client;
  if (!found->visible) return;
  Repaint(machine, before);
  Repaint(machine, OuterRect(*found));
}

int16_t ShowWindow(Machine& machine, uint16_t window, int16_t command) {
  Window* found = Find(machine, window);
  if (found == nullptr) return 0;
  const bool wasVisible = found->visible;
  found->visible = command != SW_HIDE;
  // The new state is already stored, so hiding paints the desktop and the other shown windows
  // here. A command that changes nothing repaints nothing, and the program's drawing survives.
  if (found->visible != wasVisible) Repaint(machine, OuterRect(*found));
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

void RepaintScreen(Machine& machine) { RepaintScreen(machine.display, machine.windows); }

}  // namespace machine
