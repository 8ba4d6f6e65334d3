// The board driver library's command entry: function codes, results and the
// parameter blocks as the caller lays them out. All fields are little-endian;
// the platform layer may hand either these records or its own bytes of the
// same layout to BoardDriverCall.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/geometry.h"

namespace machine {

enum BoardFunction : uint16_t {
  kBoardOpen = 1,              // block: uint32_t receiving the handle
  kBoardOverlayGeometry = 2,   // block: OverlayGeometry
  kBoardClose = 3,             // block: none (null)
  kBoardMemoryAddress = 7,     // block: uint32_t receiving the physical address
  kBoardAfterDisplayOn = 14,   // block: uint16_t, sent as 0 once the display is first switched on
  kBoardFullScreen = 26,       // block: uint16_t, 0 full-screen video, 1 keyed window again
  kBoardColourKey = 30,        // block: ColourKeyBlock
  kBoardOverlayDisplay = 36,   // block: uint16_t, 0 off, 1 on
  kBoardInterruptNumber = 51,  // block: uint16_t receiving the interrupt in its low byte
  kBoardResources = 74,        // block: BoardResourcesBlock
};

enum BoardResult : uint16_t {
  kBoardOk = 0,
  kBoardNotPresent = 1,
  kBoardBadHandle = 2,
  kBoardBadBlock = 3,          // a block the function needs is null
  kBoardUnknownFunction = 4,
  kBoardFailed = 5,            // an injected failure
};

// Bits of OverlayGeometry::fieldMask: which rectangles the caller filled.
constexpr uint16_t kGeometryFrameRectA = 1;
constexpr uint16_t kGeometryFrameRectB = 2;
constexpr uint16_t kGeometrySourceRect = 4;
constexpr uint16_t kGeometryScreenRect = 8;

struct OverlayGeometry {
  uint16_t fieldMask;
  Rect frameRectA;
  Rect frameRectB;
  Rect sourceRect;
  Rect screenRect;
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
  return {0, {static_cast<uint16_t>(key), static_cast<uint16_t>(key >> 16)}};
}

constexpr uint32_t KeyOf(const ColourKeyBlock& block) {
  return uint32_t{block.key[0]} | uint32_t{block.key[1]} << 16;
}

struct BoardResourcesBlock {
  uint16_t reserved[3];  // zero-filled by the caller, left as they are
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

}  // namespace machine
