// What the three configuration dialogs have in common: the version line and
// the rule by which their procedures answer.
#pragma once

#include "platform/platform.h"

// The static text that shows the version line in every dialog.
constexpr int kVersionLineControl = 200;
// Room for each text a dialog formats for one of its controls.
constexpr int kDialogTextBytes = 80;

void ShowVersionLine(HWND dialog);

// Cancel, and the end of the Windows session, close a dialog with `result`
// and leave the settings as they were; true when `message` was one of them.
bool EndWithoutChange(HWND dialog, UINT message, WPARAM wParam, int result);

// A dialog procedure answers 1 for the messages it takes, whether it acted on
// them or not, and 0 for every other message.
constexpr BOOL AnswerFor(UINT message) {
  return message == WM_INITDIALOG || message == WM_COMMAND || message == WM_ENDSESSION;
}
