// The two Playback Setup dialogs that DRV_CONFIGURE shows: one when the
// board cannot be opened, one with the board's resources when it can.
#pragma once

#include "platform/platform.h"

constexpr int kBoardAbsentDialogId = 100;
constexpr int kBoardPresentDialogId = 300;

// Shows the choice of playback without letting it change; stores nothing.
// Ends with 1 after OK, 0 after Cancel or when Windows is shutting down.
namespace board_absent {
BOOL DriverConfigProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}

// Shows the board's port, interrupt and memory address; OK stores the choice
// of playback and registers or unregisters the driver as the system's draw
// handler. Ends with 1 after OK, 0 after Cancel or at the end of the session.
namespace board_present {
BOOL DriverConfigProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}
