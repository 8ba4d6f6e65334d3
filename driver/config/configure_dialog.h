// The Configure dialog, where the user chooses the zyuv variant the
// compressor writes.
#pragma once

#include "platform/platform.h"

constexpr int kConfigureDialogId = 200;

// Ends with 1 after OK (the choice is then stored), 2 after Cancel or when
// Windows is shutting down.
BOOL Configuredlgproc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
