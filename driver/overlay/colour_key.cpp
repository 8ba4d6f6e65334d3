/*
 * Borrows the playback window's device context for a single brush fill.
 */
#include "driver/overlay/colour_key.h"

void PaintColourKey(const CodecInstance* instance) {
  const DriverGlobals& g = Globals();
  if (!g.keyBrush) return;
  const HDC dc = GetDC(g.drawHwnd);
  if (!dc) return;
  const HGDIOBJ previous = SelectObject(dc, g.keyBrush);
  const DrawRect& r = instance->dstRect;
  BitBlt(dc, r.x, r.y, r.width, r.height, HDC{}, 0, 0, PATCOPY);
  // The old brush goes back first, so keyBrush is not left selected in the context.
  SelectObject(dc, previous);
  ReleaseDC(g.drawHwnd, dc);
}
