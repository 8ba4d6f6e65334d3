/*
 * Formats the driver's version and puts it in a dialog control.
 */
#include "dialog_shared.h"

#include "driver_version.h"

void ShowVersionLine(HWND dialog) {
  char line[kVersionLineBytes];
  FormatVersionLine(line);
  SetDlgItemText(dialog, kVersionLineControl, line);
}
