/*
 * Places the board's overlay and, while windowProgrammed is clear, also sets its colour key,
 * switches its display on and programs its registers. AR_DrawWindows sends the geometry through
 * the board driver first, then the key and the display switch, and ends with the register run,
 * whose polled outcome becomes windowProgrammed. Once that is set, a call sends just a new screen
 * rectangle. Sizes, rectangles, upload format and board handle are read from the globals, so they
 * must be in place before the call.
 */
#include "driver/overlay/overlay_window.h"

#include "board/board_interface.h"
#include "driver/overlay/board_registers.h"
#include "driver/overlay/display_colours.h"
#include "driver/overlay/upload_format.h"
#include "driver/state/driver_globals.h"

namespace {

constexpr DWORD kPaletteColoursMost = 256;
constexpr int kPaletteKeyFromTop = 3;  // 253 of 256 colours, 13 of 16

uint8_t LowByte(unsigned value) { return static_cast<uint8_t>(value & 0xFF); }
uint8_t HighByte(unsigned value) { return static_cast<uint8_t>(value >> 8 & 0xFF); }

DrawRect ScreenRectOfWindow(HWND window, const DrawRect& client) {
  POINT corner{};
  corner.x = client.x;
  corner.y = client.y;
  // Just the corner is converted: width and height in pixels are the same in client and screen
  // coordinates.
  ClientToScreen(window, &corner);
  return {static_cast<int16_t>(corner.x), static_cast<int16_t>(corner.y), client.width, client.height};
}

// The value the display holds where the key colour is painted.
DWORD KeyValue() {
  const DWORD colours = GetDisplayColours();
  // 0 is a display of more than 16 bits or of an unknown 16-bit layout: its
  // own value for magenta, not a palette index.
  if (colours == 0 || colours > kPaletteColoursMost) return ColourToDisplayPixel(kKeyColour);
  const HDC dc = GetDC(HWND{});
  if (!dc) return 0;
  const int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
  ReleaseDC(HWND{}, dc);
  // With 8 bits this is 256 and the key 253; with 4 bits it is 16 and the key 13. A depth outside
  // 0 to 15 counts as 0 colours, and the cast below then gives 65533.
  const unsigned colourCount = bits >= 0 && bits < 16 ? 1u << bits : 0u;
  return static_cast<uint16_t>(colourCount - kPaletteKeyFromTop);
}

// Reads the register until the bit is set, or clear when `set` is false. The limit counts reads,
// not time, so the longest wait depends on how fast the port answers.
bool WaitForStatus(uint8_t index, uint8_t bit, bool set) {
  for (int poll = 0; poll < kBoardStatusPolls; ++poll) {
    if (((ReadBoardRegister(index) & bit) != 0) == set) return true;
  }
  return false;
}

// The register run of a first programming; false when the board does not
// answer its command.
bool ProgramBoardRegisters() {
  const DriverGlobals& g = Globals();
  // These bits stay set while the format and size registers are written, and are cleared before
  // the strobe and the start command.
  SetBoardRegisterBits(kRegisterProgramming, kProgrammingRun);
  if (IsYuvUpload(g.uploadFormat)) {
    ClearBoardRegisterBits(kRegisterFormat, kFormatMask);
    ModifyBoardRegister(kRegisterChroma, kChromaYuvBits,
                        g.uploadFormat == kUploadCompressed ? kChromaKeepOffsetChroma : 0xFF);
  } else {
    ModifyBoardRegister(kRegisterFormat, kFormatRgb, static_cast<uint8_t>(~kFormatMask | kFormatRgb));
    ModifyBoardRegister(kRegisterChroma, 0, kChromaKeepRgb);
  }
  // The registers take the last column and row, counted from 0, as two bytes each: a width4 of 640
  // gives 639, or 0x27F, sent as 0x7F low and 0x02 high.
  const unsigned lastColumn = g.width4 - 1u;
  const unsigned lastRow = g.frameHeight - 1u;
  WriteBoardRegister(kRegisterWidthLow, LowByte(lastColumn));
  WriteBoardRegister(kRegisterWidthHigh, HighByte(lastColumn));
  WriteBoardRegister(kRegisterHeightLow, LowByte(lastRow));
  WriteBoardRegister(kRegisterHeightHigh, HighByte(lastRow));
  ClearBoardRegisterBits(kRegisterProgramming, kProgrammingRun);
  PulseBoardStrobe();
  SetBoardRegisterBits(kRegisterCommand, kCommandRunDone);
  SetBoardRegisterBits(kRegisterCommand, kCommandStart);
  // The start bit has to drop before the ready bit is looked for; if the first wait runs out, the
  // second is skipped.
  return WaitForStatus(kRegisterCommand, kCommandStart, false) && WaitForStatus(kRegisterFormat, kFormatReady, true);
}

}  // namespace

void AR_DrawWindows(uint8_t fullScreen) {
  DriverGlobals& g = Globals();
  OverlayGeometry geometry{};
  if (g.windowProgrammed) {
    geometry.fieldMask = kGeometryScreenRect;
  } else {
    ModifyBoardRegister(kRegisterOverlayMode, kOverlayModeShown,
                        static_cast<uint8_t>(~kOverlayModeMask | kOverlayModeShown));
    geometry.fieldMask = kGeometryAllRects;
    geometry.frameRectA = {0, 0, static_cast<int16_t>(g.width4), static_cast<int16_t>(g.frameHeight)};
    geometry.frameRectB = geometry.frameRectA;
    geometry.sourceRect = g.drawSourceRect;
  }
  // drawDestRect is relative to the playback window's client area, so it is converted anew on each
  // call and follows a window that has moved; fullScreenRect is used as it stands.
  geometry.screenRect = fullScreen ? g.fullScreenRect : ScreenRectOfWindow(g.drawHwnd, g.drawDestRect);
  BoardDriverCall(g.boardHandle, kBoardOverlayGeometry, &geometry);
  if (g.windowProgrammed) return;

  ColourKeyBlock key = MakeColourKeyBlock(KeyValue());
  BoardDriverCall(g.boardHandle, kBoardColourKey, &key);
  WORD displayOn = 1;
  BoardDriverCall(g.boardHandle, kBoardOverlayDisplay, &displayOn);
  WORD zero = 0;
  BoardDriverCall(g.boardHandle, kBoardAfterDisplayOn, &zero);
  // A board that did not answer stays unprogrammed: the next call tries again.
  g.windowProgrammed = ProgramBoardRegisters();
}
