/*
 * Carries one driver call from its function number to a result code and a trace record.
 * BoardDriverCall hands the call to Dispatch, which turns bad calls away and reports them as
 * faults, and Perform then changes the overlay state or the handle list, or fills the caller's
 * block. Blocks are read and written as little-endian bytes at the record types' offsets, so the
 * caller's buffer needs no particular alignment. Function 1 has to come first, because the others
 * need a handle that is still in openHandles.
 */
#include "machine/board_library.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "board/board_interface.h"
#include "machine/machine_state.h"

namespace machine {
namespace {

Rect LoadRect(const uint8_t* p) {
  // The casts restore the sign, so a rectangle may start left of or above the origin: bytes FE FF
  // load as 0xFFFE and become -2.
  return {static_cast<int16_t>(LoadLe16(p)), static_cast<int16_t>(LoadLe16(p + 2)),
          static_cast<int16_t>(LoadLe16(p + 4)), static_cast<int16_t>(LoadLe16(p + 6))};
}

bool HandleOpen(const BoardLibrary& library, uint32_t handle) {
  return std::find(library.openHandles.begin(), library.openHandles.end(), handle) != library.openHandles.end();
}

void SetGeometry(OverlayState& overlay, const uint8_t* block) {
  // A rectangle whose bit is clear keeps the value of an earlier call, so a caller can move one
  // without resending the rest. Mask 12 replaces only sourceRect and screenRect.
  const uint16_t mask = LoadLe16(block + offsetof(OverlayGeometry, fieldMask));
  if (mask & kGeometryFrameRectA) overlay.frameRectA = LoadRect(block + offsetof(OverlayGeometry, frameRectA));
  if (mask & kGeometryFrameRectB) overlay.frameRectB = LoadRect(block + offsetof(OverlayGeometry, frameRectB));
  if (mask & kGeometrySourceRect) overlay.sourceRect = LoadRect(block + offsetof(OverlayGeometry, sourceRect));
  if (mask & kGeometryScreenRect) overlay.screenRect = LoadRect(block + offsetof(OverlayGeometry, screenRect));
}

// Runs one function whose handle and block have been checked.
uint16_t Perform(Machine& machine, uint32_t handle, uint16_t function, uint8_t* block) {
  const BoardDescription& description = machine.description.board;
  OverlayState& overlay = machine.board.overlay;
  switch (function) {
    case kBoardOpen:
      if (!description.present) return kBoardNotPresent;
      machine.library.openHandles.push_back(machine.library.nextHandle);
      // The same number must go into openHandles and into the block, so the increment waits until
      // this second use.
      StoreLe32(block, machine.library.nextHandle++);
      return kBoardOk;
    case kBoardOverlayGeometry: SetGeometry(overlay, block); return kBoardOk;
    case kBoardClose: std::erase(machine.library.openHandles, handle); return kBoardOk;
    case kBoardMemoryAddress: StoreLe32(block, description.memoryAddress); return kBoardOk;
    case kBoardAfterDisplayOn: overlay.afterDisplayOn = LoadLe16(block); return kBoardOk;
    case kBoardFullScreen: overlay.fullScreen = LoadLe16(block) == 0; return kBoardOk;
    case kBoardColourKey:
      overlay.key = LoadLe32(block + offsetof(ColourKeyBlock, key));
      overlay.keySet = true;
      return kBoardOk;
    case kBoardOverlayDisplay: overlay.displayOn = LoadLe16(block) != 0; return kBoardOk;
    case kBoardInterruptNumber: StoreLe16(block, description.interrupt); return kBoardOk;
    case kBoardResources: StoreLe16(block + offsetof(BoardResourcesBlock, basePort), description.port); return kBoardOk;
    default: return kBoardUnknownFunction;
  }
}

// Function 3 has no block and thus size 0, the same as an unknown number, so it is named
// separately.
bool KnownFunction(uint16_t function) { return function == kBoardClose || BoardBlockSize(function) > 0; }

uint16_t Dispatch(Machine& machine, uint32_t handle, uint16_t function, uint8_t* block) {
  if (!KnownFunction(function)) {
    Report(machine.faults, FaultKind::BoardCallUnknownFunction, function);
    return kBoardUnknownFunction;
  }
  // Opening is exempt because the caller has no handle yet.
  if (function != kBoardOpen && !HandleOpen(machine.library, handle)) {
    Report(machine.faults, FaultKind::BoardCallBadHandle, handle);
    return kBoardBadHandle;
  }
  if (BoardBlockSize(function) > 0 && block == nullptr) {
    Report(machine.faults, FaultKind::BoardCallNullBlock, function);
    return kBoardBadBlock;
  }
  // Injected failures come after the argument checks and before Perform, so they hit only
  // well-formed calls and change neither the block nor the board.
  if (ShouldFailBoardFunction(machine.failures, function)) return kBoardFailed;
  return Perform(machine, handle, function, block);
}

}  // namespace

uint16_t BoardDriverCall(Machine& machine, uint32_t handle, uint16_t function, void* block) {
  auto* bytes = static_cast<uint8_t*>(block);
  const uint16_t result = Dispatch(machine, handle, function, bytes);
  TraceEvent event;
  event.kind = TraceKind::BoardCall;
  event.number = function;
  event.handle = handle;
  event.result = result;
  // Copied after Dispatch, so the trace shows what a successful call stored in the block. An
  // unknown function has size 0 and copies nothing; the largest block, 34 bytes, fits the 8-bit
  // size.
  if (bytes != nullptr) {
    event.blockSize = static_cast<uint8_t>(BoardBlockSize(function));
    std::memcpy(event.block.data(), bytes, event.blockSize);
  }
  Record(machine.trace, event);
  return result;
}

}  // namespace machine
