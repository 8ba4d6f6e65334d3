// The display's colour format, and the display's pixel value of a colour.
#pragma once

#include "platform/platform.h"

// The layout codes of 16-bit displays, as displayColours holds them.
constexpr DWORD kLayout555 = 555;
constexpr DWORD kLayout565 = 565;
constexpr DWORD kLayout664 = 664;

// The key colour, magenta.
constexpr COLORREF kKeyColour = RGB(255, 0, 255);

// Cached in displayColours: a colour count of at most 256, a layout code,
// or 0 (more than 16 bits per pixel, or a layout not recognised), which is
// computed again at every call.
DWORD GetDisplayColours();
// 555, 565, 664 or 0, from the display driver's value for magenta.
DWORD GetHighColourLayout();
// The 32-bit value the display holds for a logical colour (red in bits 0-7).
DWORD ColourToDisplayPixel(COLORREF colour);
