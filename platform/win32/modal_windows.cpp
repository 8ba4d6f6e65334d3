// The driver's modal windows: DialogBoxParam for its 16-bit-shaped dialog
// procedures, and MessageBox. While their loops run, other callers may
// enter the driver; the dialog procedure runs as a call of its own.
#include "platform/win32/module_lock.h"
#include "platform/win32/win32_api.h"

namespace {

struct DialogCall {
  DriverDialogProc procedure;
  LPARAM initParam;
};

INT_PTR CALLBACK ForwardingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* call = reinterpret_cast<DialogCall*>(lParam);
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(call));
    ModuleCall inDriver;
    return call->procedure(dialog, message, wParam, call->initParam);
  }
  const auto* call = reinterpret_cast<const DialogCall*>(GetWindowLongPtrA(dialog, DWLP_USER));
  // What comes before WM_INITDIALOG (WM_SETFONT) finds no procedure yet.
  if (call == nullptr) return FALSE;
  // A 16-bit WM_COMMAND carries the notification code in lParam, and the
  // procedures compare wParam with control ids.
  if (message == WM_COMMAND) wParam = LOWORD(wParam);
  ModuleCall inDriver;
  return call->procedure(dialog, message, wParam, lParam);
}

}  // namespace

int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DriverDialogProc procedure, LPARAM initParam) {
  DialogCall call{procedure, initParam};
  ModalLoop othersMayEnter;
  return static_cast<int>(
      DialogBoxParamA(instance, templateName, owner, ForwardingDialogProc, reinterpret_cast<LPARAM>(&call)));
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  ModalLoop othersMayEnter;
  return MessageBoxA(owner, text, caption, type);
}
