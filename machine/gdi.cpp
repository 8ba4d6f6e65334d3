/*
 * Hands out 16-bit handles for device contexts and brushes, keeps them in the two maps of
 * machine.gdi, and paints the screen through them. A caller gets a context, selects a brush, fills
 * with BitBlt or draws an image, then selects the previous brush again before deleting its own and
 * releasing the context. Painting turns context coordinates into screen coordinates and clips them
 * to the desktop or to the window's client area. An unknown context or brush handle is noted in
 * machine.faults and the call returns its failure value.
 */
#include "machine/gdi.h"

#include "machine/machine_state.h"
#include "machine/window_manager.h"
#include "machine/window_painting.h"

namespace machine {
namespace {

// Reports an unknown handle itself, so callers only have to return their own failure value on
// null.
DeviceContext* FindContext(Machine& machine, uint16_t hdc) {
  const auto found = machine.gdi.contexts.find(hdc);
  if (found != machine.gdi.contexts.end()) return &found->second;
  Report(machine.faults, FaultKind::DeviceContextUnknown, hdc);
  return nullptr;
}

bool IsDesktop(uint16_t window) { return window == 0 || window == kDesktopWindow; }

// Where a context draws on the screen: its origin and the rectangle it may
// touch. False when it can draw nothing (a hidden or vanished window).
bool DrawingArea(const Machine& machine, const DeviceContext& context, Point& origin, Rect& clip) {
  if (context.window == 0) {
    origin = {};
    clip = {0, 0, machine.display.width, machine.display.height};
    return true;
  }
  const auto found = machine.windows.windows.find(context.window);
  // A context stays in the map when its window goes away, so the window is looked up again at each
  // drawing.
  if (found == machine.windows.windows.end() || !found->second.visible) return false;
  clip = found->second.client;
  origin = {clip.x, clip.y};
  return true;
}

// The part of (x, y, width, height) in context coordinates that the context
// may draw, in screen coordinates.
bool ClippedTarget(const Machine& machine, const DeviceContext& context, int32_t x, int32_t y, int32_t width,
                   int32_t height, Rect& target, Point& origin) {
  Rect clip;
  if (!DrawingArea(machine, context, origin, clip)) return false;
  // With a client area at x 100 and 200 wide, x = -10 and width 50 start at screen column 90 and
  // end at 140; clipping leaves [100, 140), a target 40 wide.
  const Span columns = ClipSpan(origin.x + x, width, clip.x, int32_t{clip.x} + clip.width);
  const Span rows = ClipSpan(origin.y + y, height, clip.y, int32_t{clip.y} + clip.height);
  target = {static_cast<int16_t>(columns.first), static_cast<int16_t>(rows.first),
            static_cast<int16_t>(columns.last - columns.first), static_cast<int16_t>(rows.last - rows.first)};
  // True even when clipping left an empty target; false means only that the context has no drawing
  // area at all.
  return true;
}

uint32_t BrushColour(const Machine& machine, uint16_t brush) {
  const auto found = machine.gdi.brushes.find(brush);
  // The stock white brush gets no entry in the brush map, so painting with it takes this fallback
  // colour.
  return found == machine.gdi.brushes.end() ? kClientColour : found->second.colour;
}

}  // namespace

uint16_t GetDC(Machine& machine, uint16_t window) {
  // Asked before a handle is taken, so an injected failure leaves no context behind and uses up no
  // handle number.
  if (ShouldFail(machine.failures, Service::GetDC)) return 0;
  if (!IsDesktop(window) && LookupWindow(machine, window) == nullptr) return 0;
  const uint16_t hdc = machine.nextHandle++;
  // Both names of the desktop are stored as 0, so a context got with 0 can be released with
  // kDesktopWindow and the other way round.
  machine.gdi.contexts[hdc] = {IsDesktop(window) ? uint16_t{0} : window, kStockWhiteBrush};
  return hdc;
}

int16_t ReleaseDC(Machine& machine, uint16_t window, uint16_t hdc) {
  const DeviceContext* context = FindContext(machine, hdc);
  if (context == nullptr) return 0;
  if (context->window != (IsDesktop(window) ? 0 : window)) {
    Report(machine.faults, FaultKind::DeviceContextUnknown, hdc);
    return 0;
  }
  // This fault does not stop the release: the context still goes and 1 is returned, while the
  // brush itself lives on until DeleteObject.
  if (context->brush != kStockWhiteBrush) Report(machine.faults, FaultKind::ReleaseWithObjectSelected, context->brush);
  machine.gdi.contexts.erase(hdc);
  return 1;
}

uint16_t CreateSolidBrush(Machine& machine, uint32_t colour) {
  if (ShouldFail(machine.failures, Service::CreateSolidBrush)) return 0;
  const uint16_t brush = machine.nextHandle++;
  // Only the low 24 bits, the three colour bytes, are kept: 0x01FF8040 is stored as 0xFF8040.
  machine.gdi.brushes[brush] = {colour & 0xFFFFFF};
  return brush;
}

uint16_t SelectObject(Machine& machine, uint16_t hdc, uint16_t object) {
  DeviceContext* context = FindContext(machine, hdc);
  if (context == nullptr) return 0;
  if (object != kStockWhiteBrush && !machine.gdi.brushes.contains(object)) {
    Report(machine.faults, FaultKind::ObjectUnknown, object);
    return 0;
  }
  const uint16_t previous = context->brush;
  context->brush = object;
  // The caller needs this handle to put the old brush back; while its own brush stays selected,
  // DeleteObject refuses it.
  return previous;
}

bool DeleteObject(Machine& machine, uint16_t object) {
  if (object == kStockWhiteBrush) return true;
  if (!machine.gdi.brushes.contains(object)) {
    Report(machine.faults, FaultKind::ObjectUnknown, object);
    return false;
  }
  // A brush does not record where it is selected, so every live context has to be searched.
  for (const auto& [hdc, context] : machine.gdi.contexts) {
    if (context.brush == object) {
      Report(machine.faults, FaultKind::DeleteSelectedObject, object);
      return false;
    }
  }
  machine.gdi.brushes.erase(object);
  return true;
}

bool BitBlt(Machine& machine, uint16_t hdc, int16_t x, int16_t y, int16_t width, int16_t height, uint16_t, int16_t,
            int16_t, uint32_t rasterOperation) {
  const DeviceContext* context = FindContext(machine, hdc);
  if (context == nullptr) return false;
  if (rasterOperation != PATCOPY) {
    Report(machine.faults, FaultKind::UnsupportedRasterOperation, rasterOperation);
    return false;
  }
  Rect target;
  Point origin;
  if (ClippedTarget(machine, *context, x, y, width, height, target, origin))
    FillScreen(machine.display, target, PhysicalColour(machine.display, BrushColour(machine, context->brush)));
  // Drawing nothing, as for a hidden window, still counts as success; only a bad context or raster
  // operation gives false.
  return true;
}

bool DrawImage(Machine& machine, uint16_t hdc, int16_t x, int16_t y, const Image& image) {
  const DeviceContext* context = FindContext(machine, hdc);
  if (context == nullptr) return false;
  Rect target;
  Point origin;
  if (!ClippedTarget(machine, *context, x, y, image.width, image.height, target, origin)) return true;
  Display& display = machine.display;
  // A client area may reach past the screen edge, and the loop writes straight into the screen
  // array, so the target is clipped a second time to the display.
  const Span columns = ClipSpan(target.x, target.width, 0, display.width);
  const Span rows = ClipSpan(target.y, target.height, 0, display.height);
  for (int32_t sy = rows.first; sy < rows.last; ++sy) {
    for (int32_t sx = columns.first; sx < columns.last; ++sx) {
      // Undoes the origin and the offset to find the picture's own pixel: with origin 100 and x =
      // -10, screen column 100 shows picture column 10.
      const Rgb8 c = image.At(sx - origin.x - x, sy - origin.y - y);
      display.screen[size_t(sy) * size_t(display.width) + size_t(sx)] =
          PhysicalColour(display, Colour(c.red, c.green, c.blue));
    }
  }
  return true;
}

int16_t GetDeviceCaps(Machine& machine, uint16_t hdc, int16_t index) {
  if (FindContext(machine, hdc) == nullptr) return 0;
  const DisplayMode mode = machine.display.mode;
  const bool palette = mode == DisplayMode::Palette8;
  switch (index) {
    case BITSPIXEL:
      switch (mode) {
        case DisplayMode::Palette4: return 1;  // four planes of one bit
        case DisplayMode::Palette8: return 8;
        case DisplayMode::Rgb555:
        case DisplayMode::Rgb565:
        case DisplayMode::Rgb664: return 16;
        case DisplayMode::Rgb24: return 24;
        case DisplayMode::Rgb32: return 32;
      }
      return 0;
    case PLANES: return mode == DisplayMode::Palette4 ? 4 : 1;
    // Gives 0x0181 in the 256-colour mode and 0x0081 in the others; the 16-colour mode does not
    // claim a palette either.
    case RASTERCAPS: return static_cast<int16_t>(RC_BITBLT | RC_DI_BITMAP | (palette ? RC_PALETTE : 0));
    case SIZEPALETTE: return palette ? 256 : 0;
    default: return 0;
  }
}

}  // namespace machine
