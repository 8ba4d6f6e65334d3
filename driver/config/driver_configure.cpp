#include "driver/config/driver_configure.h"

#include "board/board_interface.h"
#include "driver/config/playback_dialogs.h"
#include "driver/overlay/board_connection.h"
#include "driver/overlay/board_window.h"
#include "driver/state/driver_globals.h"

namespace {

constexpr int kMegabyteShift = 20;

// Port, memory address and interrupt as the board reports them; the results
// of these calls say nothing that the zero-filled blocks would not.
void AskBoardResources(DWORD handle) {
  DriverGlobals& g = Globals();
  // A failed call leaves the block as it is: a running draw sequence keeps
  // the port it drives the board through.
  BoardResourcesBlock resources{};
  resources.basePort = g.boardPort;
  BoardDriverCall(handle, kBoardResources, &resources);
  g.boardPort = resources.basePort;
  DWORD address = 0;
  BoardDriverCall(handle, kBoardMemoryAddress, &address);
  g.boardMemory = static_cast<uint16_t>(address >= kOneMegabyte ? address >> kMegabyteShift : address >> kSegmentShift);
  WORD interrupt = 0;
  BoardDriverCall(handle, kBoardInterruptNumber, &interrupt);
  g.boardIrq = static_cast<uint8_t>(interrupt & 0xFF);
}

// Opens the board, learns its resources and closes it again; false when it
// cannot be opened.
bool ProbeBoard() {
  DriverGlobals& g = Globals();
  DWORD handle = 0;
  if (!OpenBoardDisplayOff(handle)) return false;
  g.boardOpen = 1;
  g.boardHandle = handle;
  // Nothing of an earlier connection is shown for a call that fails.
  g.boardPort = 0;
  AskBoardResources(handle);
  BoardDriverCall(handle, kBoardClose, nullptr);
  g.boardOpen = 0;
  g.windowProgrammed = 0;
  g.boardMapped = 0;
  return true;
}

}  // namespace

void DriverConfigure(HINSTANCE instance, HWND parent) {
  if (BoardConnectionOpen()) {
    // The open connection answers the questions, and neither it nor the
    // overlay a sequence may show through it is touched.
    AskBoardResources(Globals().boardHandle);
  } else if (!ProbeBoard()) {
    Globals().playbackMode = 0;
    DialogBoxParam(instance, MAKEINTRESOURCE(kBoardAbsentDialogId), parent, board_absent::DriverConfigProc, 0);
    return;
  }
  DialogBoxParam(instance, MAKEINTRESOURCE(kBoardPresentDialogId), parent, board_present::DriverConfigProc, 0);
}
