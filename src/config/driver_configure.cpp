#include "driver_configure.h"

#include <cstring>

#include "driver/driver_globals.h"
#include "playback_dialogs.h"

namespace {

// The board driver library's functions that the probe calls.
constexpr WORD kBoardOpen = 1;
constexpr WORD kBoardClose = 3;
constexpr WORD kBoardMemoryAddress = 7;
constexpr WORD kBoardOverlayDisplay = 36;
constexpr WORD kBoardInterruptNumber = 51;
constexpr WORD kBoardResources = 74;

constexpr size_t kResourcesBlockBytes = 10;
constexpr size_t kResourcesPortOffset = 6;
constexpr DWORD kOneMegabyte = 0x100000;
constexpr int kMegabyteShift = 20;
constexpr int kSegmentShift = 4;

// Port, memory address and interrupt as the board reports them; the results
// of these calls say nothing the zero-filled blocks would not.
void AskBoardResources(DWORD handle) {
  DriverGlobals& g = Globals();
  uint8_t resources[kResourcesBlockBytes] = {};
  BoardDriverCall(handle, kBoardResources, resources);
  std::memcpy(&g.boardPort, resources + kResourcesPortOffset, sizeof g.boardPort);

  DWORD address = 0;
  BoardDriverCall(handle, kBoardMemoryAddress, &address);
  g.boardMemory = static_cast<uint16_t>(address >= kOneMegabyte ? address >> kMegabyteShift
                                                                : address >> kSegmentShift);
  WORD interrupt = 0;
  BoardDriverCall(handle, kBoardInterruptNumber, &interrupt);
  g.boardIrq = static_cast<uint8_t>(interrupt & 0xFF);
}

// Opens the board, learns its resources and closes it again; false when it
// cannot be opened.
bool ProbeBoard() {
  DriverGlobals& g = Globals();
  DWORD handle = 0;
  const WORD opened = BoardDriverCall(0, kBoardOpen, &handle);
  g.boardOpen = opened == 0;
  if (opened != 0) return false;
  g.boardHandle = handle;
  WORD displayOff = 0;
  BoardDriverCall(handle, kBoardOverlayDisplay, &displayOff);
  AskBoardResources(handle);
  BoardDriverCall(handle, kBoardClose, nullptr);
  g.boardOpen = 0;
  g.windowProgrammed = 0;
  g.boardMapped = 0;
  return true;
}

}  // namespace

void DriverConfigure(HINSTANCE instance, HWND parent) {
  DriverGlobals& g = Globals();
  if (g.boardOpen) {
    // A draw sequence holds the board: its connection answers the questions,
    // and neither it nor the overlay it shows is touched.
    AskBoardResources(g.boardHandle);
  } else if (!ProbeBoard()) {
    g.playbackMode = 0;
    DialogBoxParam(instance, MAKEINTRESOURCE(kBoardAbsentDialogId), parent,
                   board_absent::DriverConfigProc, 0);
    return;
  }
  DialogBoxParam(instance, MAKEINTRESOURCE(kBoardPresentDialogId), parent,
                 board_present::DriverConfigProc, 0);
}
