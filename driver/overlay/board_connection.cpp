#include "driver/overlay/board_connection.h"

#include <cstring>

#include "board/board_interface.h"
#include "driver/overlay/board_registers.h"
#include "driver/overlay/board_window.h"
#include "driver/overlay/display_colours.h"
#include "driver/state/driver_globals.h"
#include "driver/state/locked_block.h"

namespace {

void OpenFrameBufferWindow(DWORD physical) {
  DriverGlobals& g = Globals();
  g.frameBufferFromSegment = physical < kOneMegabyte;
  g.frameBufferSelector =
      g.frameBufferFromSegment ? SegmentWindow(static_cast<WORD>(physical >> kSegmentShift)) : MapBoardWindow(physical);
}

void DeleteKeyBrush() {
  DriverGlobals& g = Globals();
  if (!g.keyBrush) return;
  DeleteObject(g.keyBrush);
  g.keyBrush = {};
}

// Entries a format does not fill read as black rather than as whatever the
// memory held.
uint16_t* AllocateUploadTable() {
  void* table = AllocateLockedBlock(kUploadTableBytes);
  if (table != nullptr) std::memset(table, 0, kUploadTableBytes);
  return static_cast<uint16_t*>(table);
}

// The register state of a board that shows no overlay.
void IdleBoard() {
  ClearBoardRegisterBits(kRegisterOverlayMode, kOverlayModeMask);
  SetBoardRegisterBits(kRegisterProgramming, kProgrammingRun);
  ClearBoardRegisterBits(kRegisterFormat, kFormatMask);
  ModifyBoardRegister(kRegisterChroma, kChromaYuvBits, kChromaKeepIdle);
  ClearBoardRegisterBits(kRegisterProgramming, kProgrammingRun);
  PulseBoardStrobe();
  SetBoardRegisterBits(kRegisterCommand, kCommandRunDone);
}

// Frees the window's selector (the real-mode segment's is shared and stays)
// and closes the board driver's handle.
void CloseConnection() {
  DriverGlobals& g = Globals();
  if (!g.frameBufferFromSegment) ReleaseBoardWindow(g.frameBufferSelector);
  g.frameBufferSelector = 0;
  BoardDriverCall(g.boardHandle, kBoardClose, nullptr);
  g.boardOpen = 0;
  g.windowProgrammed = 0;
  g.boardMapped = 0;
}

// The board cannot be used: the overlay is given up until playbackMode is
// set again.
void GiveUpBoard() {
  DriverGlobals& g = Globals();
  g.boardOpen = 0;
  g.playbackMode = 0;
  g.boardMapped = 0;
}

}  // namespace

bool OpenBoardDisplayOff(DWORD& handle) {
  if (BoardDriverCall(0, kBoardOpen, &handle) != kBoardOk) return false;
  WORD displayOff = 0;
  BoardDriverCall(handle, kBoardOverlayDisplay, &displayOff);
  return true;
}

void DrawInitialize() {
  DriverGlobals& g = Globals();
  if (g.boardOpen) return;
  DWORD handle = 0;
  if (!OpenBoardDisplayOff(handle)) {
    GiveUpBoard();
    return;
  }
  BoardResourcesBlock resources{};
  // Without its answer the board's port is unknown, and the zero-filled
  // block's port 0 belongs to another device.
  if (BoardDriverCall(handle, kBoardResources, &resources) != kBoardOk) {
    BoardDriverCall(handle, kBoardClose, nullptr);
    GiveUpBoard();
    return;
  }
  g.boardOpen = 1;
  g.boardHandle = handle;
  g.boardPort = resources.basePort;
  SetBoardRegisterBits(kRegisterControl, kControlWindowEnable);
  DWORD physical = 0;
  // Without the board's answer there is no window: address 0 would map the
  // system's own low memory and the uploads would write over it.
  if (BoardDriverCall(handle, kBoardMemoryAddress, &physical) == kBoardOk) OpenFrameBufferWindow(physical);
  // Also without a selector: the uploads then write nothing.
  g.boardMapped = 1;
  if (!g.keyBrush) g.keyBrush = CreateSolidBrush(kKeyColour);
  if (g.uploadTable == nullptr) g.uploadTable = AllocateUploadTable();
  if (g.uploadTable == nullptr) {
    // Nothing of a connection that cannot serve a sequence is kept.
    DeleteKeyBrush();
    CloseConnection();
  }
}

void DrawDeInitialize() {
  DriverGlobals& g = Globals();
  DeleteKeyBrush();
  FreeLockedBlock(g.uploadTable);
  g.uploadTable = nullptr;
  if (!g.boardOpen) return;
  if (g.activeDrawInstance == 0) IdleBoard();
  CloseConnection();
}

bool BoardConnectionOpen() { return Globals().boardOpen != 0; }
