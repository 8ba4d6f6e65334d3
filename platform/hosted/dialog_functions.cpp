// The dialog functions of USER over the open dialogs of the model.
#include <algorithm>
#include <cstring>

#include "platform/hosted/dialog_registry.h"

BOOL EndDialog(HWND dialog, int result) {
  DialogWindow* window = OpenDialog(dialog);
  if (window == nullptr) return 0;
  window->ended = true;
  window->result = result;
  return 1;
}

HWND GetDlgItem(HWND dialog, int id) {
  DialogWindow* window = OpenDialog(dialog);
  const DialogItem* item = window != nullptr ? FindItem(*window, id) : nullptr;
  return item != nullptr ? item->hwnd : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  DialogWindow* window = OpenDialog(dialog);
  DialogItem* item = window != nullptr ? FindItem(*window, id) : nullptr;
  if (item == nullptr) return 0;
  item->text = text != nullptr ? text : "";
  return 1;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int bufferSize) {
  if (buffer == nullptr || bufferSize <= 0) return 0;
  DialogWindow* window = OpenDialog(dialog);
  const DialogItem* item = window != nullptr ? FindItem(*window, id) : nullptr;
  const size_t copied = item != nullptr ? std::min(item->text.size(), static_cast<size_t>(bufferSize - 1)) : 0;
  if (copied != 0) std::memcpy(buffer, item->text.data(), copied);
  buffer[copied] = '\0';
  return static_cast<UINT>(copied);
}

// Returns whether the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable) {
  DialogItem* item = OpenDialogItem(window);
  if (item == nullptr) return 0;
  const bool wasDisabled = !item->enabled;
  item->enabled = enable != 0;
  return wasDisabled;
}

// Every button of the range that the dialog has is set: the one named
// checked, the others not. A name outside the range leaves all unchecked.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  DialogWindow* window = OpenDialog(dialog);
  if (window == nullptr) return 0;
  for (int id = firstId; id <= lastId; ++id)
    if (DialogItem* item = FindItem(*window, id)) item->checked = id == checkId;
  return 1;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  DialogWindow* window = OpenDialog(dialog);
  const DialogItem* item = window != nullptr ? FindItem(*window, id) : nullptr;
  return item != nullptr && item->checked ? 1 : 0;
}
