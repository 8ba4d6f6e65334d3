// The part of GDI the draw code uses: device contexts of the desktop and of a
// window's client area, solid brushes, SelectObject, BitBlt with PATCOPY and
// GetDeviceCaps. Handles that are never released or deleted stay counted.
#pragma once

#include <cstdint>

#include "machine/image.h"

namespace machine {

struct Machine;

// The brush every new device context starts with; it is never deleted.
constexpr uint16_t kStockWhiteBrush = 0x0020;

// hwnd 0 or the desktop window: the whole screen. 0 on failure.
uint16_t GetDC(Machine& machine, uint16_t window);
// 1 when released, 0 when hdc was not a context of that window.
int16_t ReleaseDC(Machine& machine, uint16_t window, uint16_t hdc);

uint16_t CreateSolidBrush(Machine& machine, uint32_t colour);
// The previously selected object, or 0 on failure.
uint16_t SelectObject(Machine& machine, uint16_t hdc, uint16_t object);
// False for an unknown object or one still selected into a context.
bool DeleteObject(Machine& machine, uint16_t object);

constexpr uint32_t PATCOPY = 0x00F00021;
// Fills (x, y, width, height), in the context's coordinates, with its brush;
// PATCOPY is the only raster operation, and no source is read. A hidden
// window's context draws nothing.
bool BitBlt(Machine& machine, uint16_t hdc, int16_t x, int16_t y, int16_t width, int16_t height, uint16_t sourceDc,
            int16_t xSource, int16_t ySource, uint32_t rasterOperation);

// Puts a picture on the screen at (x, y) of the context, mapped to the
// display's colours as a device-independent bitmap would be.
bool DrawImage(Machine& machine, uint16_t hdc, int16_t x, int16_t y, const Image& image);

constexpr int16_t BITSPIXEL = 12;
constexpr int16_t PLANES = 14;
constexpr int16_t RASTERCAPS = 38;
constexpr int16_t SIZEPALETTE = 104;
constexpr int16_t RC_BITBLT = 0x0001;
constexpr int16_t RC_DI_BITMAP = 0x0080;
constexpr int16_t RC_PALETTE = 0x0100;
int16_t GetDeviceCaps(Machine& machine, uint16_t hdc, int16_t index);

}  // namespace machine
