/*
 * Works out the display's pixel format and converts colours to it. Colour counts up to 256 are
 * kept as they are; for larger ones the display driver is asked what magenta becomes, and the bit
 * pattern gives the layout. The result is cached in the globals, and ColourToDisplayPixel uses it
 * to choose between packing the bits itself and asking the driver.
 */
#include "driver/overlay/display_colours.h"

#include "driver/state/driver_globals.h"

namespace {

constexpr int kDeviceRecordBytes = 32;
constexpr DWORD kPaletteColoursMost = 256;

DWORD PowerOfTwo(int exponent) {
  const auto n = static_cast<uint8_t>(exponent);
  // A DWORD cannot be shifted by 32, so a display of 32 bits per pixel counts as 0 colours.
  return n >= 32 ? 0 : DWORD{1} << n;
}

DWORD CountColours(HDC dc) {
  if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) return static_cast<DWORD>(GetDeviceCaps(dc, SIZEPALETTE));
  const int bits = GetDeviceCaps(dc, BITSPIXEL);
  if (bits == 0) return 0;
  return PowerOfTwo(bits * GetDeviceCaps(dc, PLANES));
}

// What the display driver gives for a logical colour.
DWORD PhysicalColour(COLORREF colour) {
  uint8_t device[kDeviceRecordBytes] = {};
  DWORD physical = 0;
  ColorInfo(device, colour, &physical);
  return physical;
}

uint32_t Red(COLORREF colour) { return colour & 0xFF; }
uint32_t Green(COLORREF colour) { return colour >> 8 & 0xFF; }
uint32_t Blue(COLORREF colour) { return colour >> 16 & 0xFF; }

}  // namespace

DWORD GetDisplayColours() {
  DriverGlobals& g = Globals();
  if (g.displayColours != 0) return g.displayColours;
  const HWND desktop = GetDesktopWindow();
  const HDC dc = GetDC(desktop);
  if (!dc) return 0;
  const DWORD colours = CountColours(dc);
  g.displayColours = colours > kPaletteColoursMost ? GetHighColourLayout() : colours;
  ReleaseDC(desktop, dc);
  return g.displayColours;
}

DWORD GetHighColourLayout() {
  switch (PhysicalColour(kKeyColour) & 0xFFFF) {
    // Red 31, green 0 and blue 31 pack to 0x7C1F in 5-5-5; 0xFC1F is the same with the unused top
    // bit set.
    case 0x7C1F:
    case 0xFC1F: return kLayout555;
    case 0xF81F: return kLayout565;
    case 0xFC0F: return kLayout664;
    default: return 0;
  }
}

DWORD ColourToDisplayPixel(COLORREF colour) {
  switch (GetDisplayColours()) {
    case kLayout555: return (Red(colour) & 0xF8) << 7 | (Green(colour) & 0xF8) << 2 | Blue(colour) >> 3;
    case kLayout565: {
      const auto pixel =
          static_cast<int16_t>((Red(colour) & 0xF8) << 8 | (Green(colour) & 0xFC) << 3 | Blue(colour) >> 3);
      // The 16-bit pixel is sign-extended, so magenta's 0xF81F is returned as 0xFFFFF81F.
      return static_cast<DWORD>(int32_t{pixel});
    }
    // Any other display holds what its driver gives for the colour.
    default: return PhysicalColour(colour);
  }
}
