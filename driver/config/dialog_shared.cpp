/*
 * Shows the version line and handles the closing messages for the configuration dialogs.
 */
#include "driver/config/dialog_shared.h"

#include "driver/config/driver_version.h"

void ShowVersionLine(HWND dialog) {
  char line[kVersionLineBytes];
  FormatVersionLine(line);
  SetDlgItemText(dialog, kVersionLineControl, line);
}

bool EndWithoutChange(HWND dialog, UINT message, WPARAM wParam, int result) {
  // WM_ENDSESSION with wParam 0 means the session goes on after all.
  const bool ends = (message == WM_COMMAND && wParam == IDCANCEL) || (message == WM_ENDSESSION && wParam != 0);
  if (ends) EndDialog(dialog, result);
  return ends;
}
