// What the module uses of the overlay board: the functions and parameter
// blocks of its driver library's BoardDriverCall, and the board's indexed
// registers with the bits the module changes. The draw arbiter and the
// display driver's ColorInfo are declared with the platform's calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/module/driver_globals.h"

// ---- BoardDriverCall ------------------------------------------------------
enum BoardFunction : WORD {
  kBoardOpen = 1,              // block: DWORD receiving the handle
  kBoardOverlayGeometry = 2,   // block: OverlayGeometry
  kBoardClose = 3,             // no block
  kBoardMemoryAddress = 7,     // block: DWORD receiving the window's physical address
  kBoardAfterDisplayOn = 14,   // block: WORD 0, once the overlay display is first switched on
  kBoardFullScreen = 26,       // block: WORD, 0 full-screen video, 1 back to the keyed window
  kBoardColourKey = 30,        // block: ColourKeyBlock
  kBoardOverlayDisplay = 36,   // block: WORD, 0 off, 1 on
  kBoardInterruptNumber = 51,  // block: WORD receiving the interrupt in its low byte
  kBoardResources = 74,        // block: BoardResourcesBlock
};

// Only the open's result is looked at.
constexpr WORD kBoardOk = 0;

// OverlayGeometry::fieldMask: all four rectangles, or the screen rectangle alone.
constexpr WORD kGeometryAllRects = 15;
constexpr WORD kGeometryScreenRect = 8;

struct OverlayGeometry {
  WORD fieldMask;
  DrawRect frameRectA;  // 0, 0, width4, frame height
  DrawRect frameRectB;  // the same
  DrawRect sourceRect;
  DrawRect screenRect;
};
static_assert(sizeof(OverlayGeometry) == 34);
static_assert(offsetof(OverlayGeometry, screenRect) == 26);

// A word of 0, then the key as a double word, held as two words so that no
// member is misaligned.
struct ColourKeyBlock {
  WORD reserved;
  WORD key[2];  // low word, high word
};
static_assert(sizeof(ColourKeyBlock) == 6);

constexpr ColourKeyBlock MakeColourKeyBlock(DWORD key) {
  return {0, {static_cast<WORD>(key & 0xFFFF), static_cast<WORD>(key >> 16)}};
}

// Zero-filled by the caller; the library fills in the base port.
struct BoardResourcesBlock {
  WORD reserved[3];
  WORD basePort;
  WORD reserved2;
};
static_assert(sizeof(BoardResourcesBlock) == 10);
static_assert(offsetof(BoardResourcesBlock, basePort) == 6);

// ---- Registers --------------------------------------------------------------
constexpr uint8_t kRegisterControl = 21;      // bit 5: the window takes words
constexpr uint8_t kRegisterProgramming = 48;  // bit 7: a programming run is under way
constexpr uint8_t kRegisterCommand = 56;      // bit 6: run done; bit 7: command, cleared by the board
constexpr uint8_t kRegisterFormat = 57;       // bits 0-1: input format; bit 7: ready
constexpr uint8_t kRegisterWidthLow = 58;     // 58, 59: width4 - 1
constexpr uint8_t kRegisterWidthHigh = 59;
constexpr uint8_t kRegisterHeightLow = 60;  // 60, 61: frame height - 1
constexpr uint8_t kRegisterHeightHigh = 61;
constexpr uint8_t kRegisterOverlayMode = 88;  // bits 0-1: 01 while the overlay window is programmed
constexpr uint8_t kRegisterChroma = 150;      // bits 0, 3, 4, 5, 7: input encoding
constexpr uint8_t kRegisterStrobe = 151;      // bit 7 pulsed: closes a programming run

constexpr uint8_t kControlWindowEnable = 0x20;
constexpr uint8_t kProgrammingRun = 0x80;
constexpr uint8_t kCommandRunDone = 0x40;
constexpr uint8_t kCommandStart = 0x80;
constexpr uint8_t kFormatMask = 0x03;
constexpr uint8_t kFormatRgb = 0x01;
constexpr uint8_t kFormatReady = 0x80;
constexpr uint8_t kOverlayModeMask = 0x03;
constexpr uint8_t kOverlayModeShown = 0x01;
constexpr uint8_t kStrobe = 0x80;
// Register 150: bits 0, 3 and 4 set for YUV input (bit 0: two's-complement
// chroma); bits 5 and 7 cleared besides in the idle state; all five cleared
// for RGB input.
constexpr uint8_t kChromaYuvBits = 0x19;
constexpr uint8_t kChromaKeepIdle = 0x5F;
constexpr uint8_t kChromaKeepOffsetChroma = 0x5E;
constexpr uint8_t kChromaKeepRgb = 0x46;
