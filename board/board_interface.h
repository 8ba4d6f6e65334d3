// The overlay board as software sees it, written once for the driver that
// programs it and the simulated board that answers: the functions, results
// and parameter blocks of its driver library's BoardDriverCall, and the
// indexed registers behind its ports with the bits either side looks at. All
// block fields are little-endian; the platform layer may hand either these
// records or its own bytes of the same layout to BoardDriverCall.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- BoardDriverCall ------------------------------------------------------
enum BoardFunction : uint16_t {
  kBoardOpen = 1,              // block: uint32_t receiving the handle
  kBoardOverlayGeometry = 2,   // block: OverlayGeometry
  kBoardClose = 3,             // block: none (null)
  kBoardMemoryAddress = 7,     // block: uint32_t receiving the window's physical address
  kBoardAfterDisplayOn = 14,   // block: uint16_t, sent as 0 once the overlay display is first switched on
  kBoardFullScreen = 26,       // block: uint16_t, 0 full-screen video, 1 back to the keyed window
  kBoardColourKey = 30,        // block: ColourKeyBlock
  kBoardOverlayDisplay = 36,   // block: uint16_t, 0 off, 1 on
  kBoardInterruptNumber = 51,  // block: uint16_t receiving the interrupt in its low byte
  kBoardResources = 74,        // block: BoardResourcesBlock
};

// The driver looks only at the open's result.
enum BoardResult : uint16_t {
  kBoardOk = 0,
  kBoardNotPresent = 1,
  kBoardBadHandle = 2,
  kBoardBadBlock = 3,  // a block the function needs is null
  kBoardUnknownFunction = 4,
  kBoardFailed = 5,  // an injected failure
};

// A rectangle of the blocks: x, y, width and height in pixels.
struct BoardRect {
  int16_t x = 0;
  int16_t y = 0;
  int16_t width = 0;
  int16_t height = 0;
  bool operator==(const BoardRect&) const = default;
};

// Bits of OverlayGeometry::fieldMask: which rectangles the caller filled.
constexpr uint16_t kGeometryFrameRectA = 1;
constexpr uint16_t kGeometryFrameRectB = 2;
constexpr uint16_t kGeometrySourceRect = 4;
constexpr uint16_t kGeometryScreenRect = 8;
constexpr uint16_t kGeometryAllRects = 15;

struct OverlayGeometry {
  uint16_t fieldMask;
  BoardRect frameRectA;  // 0, 0, width4, frame height
  BoardRect frameRectB;  // the same
  BoardRect sourceRect;
  BoardRect screenRect;
};
static_assert(sizeof(OverlayGeometry) == 34);
static_assert(offsetof(OverlayGeometry, frameRectA) == 2);
static_assert(offsetof(OverlayGeometry, sourceRect) == 18);
static_assert(offsetof(OverlayGeometry, screenRect) == 26);

// A word, then the key as a double word. Held as three words so that the
// record needs no packing and no member is ever misaligned.
struct ColourKeyBlock {
  uint16_t reserved;  // sent as 0, not read
  uint16_t key[2];    // the display's pixel value of the key colour: low word, high word
};
static_assert(sizeof(ColourKeyBlock) == 6);
static_assert(offsetof(ColourKeyBlock, key) == 2);

constexpr ColourKeyBlock MakeColourKeyBlock(uint32_t key) {
  return {0, {static_cast<uint16_t>(key & 0xFFFF), static_cast<uint16_t>(key >> 16)}};
}

constexpr uint32_t KeyOf(const ColourKeyBlock& block) { return uint32_t{block.key[0]} | uint32_t{block.key[1]} << 16; }

// Zero-filled by the caller; the library fills in the base port and leaves
// the rest as it is.
struct BoardResourcesBlock {
  uint16_t reserved[3];
  uint16_t basePort;
  uint16_t reserved2;
};
static_assert(sizeof(BoardResourcesBlock) == 10);
static_assert(offsetof(BoardResourcesBlock, basePort) == 6);

// The bytes a function reads or writes through its block; 0 for none.
constexpr size_t BoardBlockSize(uint16_t function) {
  switch (function) {
    case kBoardOpen:
    case kBoardMemoryAddress: return 4;
    case kBoardOverlayGeometry: return sizeof(OverlayGeometry);
    case kBoardColourKey: return sizeof(ColourKeyBlock);
    case kBoardResources: return sizeof(BoardResourcesBlock);
    case kBoardAfterDisplayOn:
    case kBoardFullScreen:
    case kBoardOverlayDisplay:
    case kBoardInterruptNumber: return 2;
    default: return 0;
  }
}

constexpr size_t kLargestBoardBlock = sizeof(OverlayGeometry);

// ---- Registers --------------------------------------------------------------
// The board acts on these; every other register, and every other bit, only
// keeps what was written.
constexpr uint8_t kRegisterControl = 21;      // bit 5: the window takes words
constexpr uint8_t kRegisterProgramming = 48;  // bit 7: a programming run is under way (kept only)
constexpr uint8_t kRegisterCommand = 56;      // bit 6: run done; bit 7: command, busy until the board clears it
constexpr uint8_t kRegisterFormat = 57;       // bits 0-1: input format; bit 7: ready (read-only)
constexpr uint8_t kRegisterWidthLow = 58;     // 58, 59: row length in words (width4) - 1
constexpr uint8_t kRegisterWidthHigh = 59;
constexpr uint8_t kRegisterHeightLow = 60;  // 60, 61: rows (frame height) - 1
constexpr uint8_t kRegisterHeightHigh = 61;
constexpr uint8_t kRegisterOverlayMode = 88;  // bits 0-1: 01 lets the overlay show
constexpr uint8_t kRegisterChroma = 150;      // bits 0, 3, 4, 5, 7: input encoding; bit 0: two's-complement chroma
constexpr uint8_t kRegisterStrobe = 151;      // bit 7 pulsed (falling): closes a programming run, latches the geometry

constexpr uint8_t kControlWindowEnable = 0x20;
constexpr uint8_t kProgrammingRun = 0x80;
constexpr uint8_t kCommandRunDone = 0x40;
constexpr uint8_t kCommandStart = 0x80;  // set by the driver, cleared by the board when done
constexpr uint8_t kFormatMask = 0x03;
constexpr uint8_t kFormatYuv = 0x00;
constexpr uint8_t kFormatRgb = 0x01;
constexpr uint8_t kFormatReady = 0x80;
constexpr uint8_t kOverlayModeMask = 0x03;
constexpr uint8_t kOverlayModeShown = 0x01;
constexpr uint8_t kChromaSigned = 0x01;
constexpr uint8_t kStrobe = 0x80;
// Register 150 as the driver writes it: bits 0, 3 and 4 set for YUV input
// (bit 0: two's-complement chroma); bits 5 and 7 cleared besides in the
// idle state; all five cleared for RGB input.
constexpr uint8_t kChromaYuvBits = 0x19;
constexpr uint8_t kChromaKeepIdle = 0x5F;
constexpr uint8_t kChromaKeepOffsetChroma = 0x5E;
constexpr uint8_t kChromaKeepRgb = 0x46;
