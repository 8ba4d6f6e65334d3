// The dialogs that are open at the moment, by window handle, so that the
// dialog functions can find a dialog or one of its controls.
#pragma once

#include "platform/hosted/dialog_model.h"

// Gives the dialog and its controls their handles while the scope lives;
// the dialog's handle stays 0 when too many dialogs are open.
class OpenDialogScope {
 public:
  explicit OpenDialogScope(DialogWindow& dialog);
  ~OpenDialogScope();
  OpenDialogScope(const OpenDialogScope&) = delete;
  OpenDialogScope& operator=(const OpenDialogScope&) = delete;

 private:
  HWND hwnd_;
};

// The largest number of controls a dialog may have: the handles of a dialog's
// controls follow the dialog's own.
constexpr size_t kMaxDialogItems = 0xFF;

DialogWindow* OpenDialog(HWND dialog);
// The dialog a control belongs to, and the control; null for other handles.
DialogItem* OpenDialogItem(HWND control);
