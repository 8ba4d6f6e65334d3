// DialogBoxParam for the driver's 16-bit-shaped dialog procedures: a real
// Win32 dialog procedure in front of each one passes the messages on.
#include "win32_api.h"

namespace {

struct DialogCall {
  DriverDialogProc procedure;
  LPARAM initParam;
};

INT_PTR CALLBACK ForwardingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* call = reinterpret_cast<DialogCall*>(lParam);
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(call));
    return call->procedure(dialog, message, wParam, call->initParam);
  }
  const auto* call = reinterpret_cast<const DialogCall*>(GetWindowLongPtrA(dialog, DWLP_USER));
  // What comes before WM_INITDIALOG (WM_SETFONT) finds no procedure yet.
  if (call == nullptr) return FALSE;
  // A 16-bit WM_COMMAND carries the notification code in lParam, and the
  // procedures compare wParam with control ids.
  if (message == WM_COMMAND) wParam = LOWORD(wParam);
  return call->procedure(dialog, message, wParam, lParam);
}

}  // namespace

int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner,
                   DriverDialogProc procedure, LPARAM initParam) {
  DialogCall call{procedure, initParam};
  return static_cast<int>(DialogBoxParamA(instance, templateName, owner, ForwardingDialogProc,
                                          reinterpret_cast<LPARAM>(&call)));
}
