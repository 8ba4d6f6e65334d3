// The clock, the user's answers to message boxes and dialogs, and the
// system's default driver procedure.
#include <chrono>
#include <mutex>

#include "platform/common/local_heap.h"
#include "platform/hosted/dialog_box.h"
#include "platform/hosted/hosted_system.h"

namespace {

// Guards the clock settings and both handlers below. It is not recursive, so no function here may
// call another that locks it while holding it.
std::mutex mutex;
bool clockFixed = false;
DWORD fixedTicks = 0;
hosted::MessageBoxHandler messageBoxHandler;
hosted::DialogHandler dialogHandler;

}  // namespace

DWORD GetTickCount() {
  {
    std::lock_guard lock(mutex);
    if (clockFixed) return fixedTicks;
  }
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The steady clock does not follow changes of the system time, but its starting point is
  // arbitrary: only differences between two results mean anything. The cast keeps the low 32 bits,
  // so the count wraps after about 49.7 days.
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  hosted::MessageBoxHandler handler;
  {
    std::lock_guard lock(mutex);
    // The handler is copied under the lock and called after it is released, so it may itself set
    // the clock, replace handlers or open another box without a deadlock.
    handler = messageBoxHandler;
  }
  // With no handler set, nothing is shown and the answer is OK.
  return handler ? handler(owner, text, caption, type) : IDOK;
}

int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM initParam) {
  hosted::DialogHandler handler;
  {
    std::lock_guard lock(mutex);
    handler = dialogHandler;
  }
  // A handler replaces the whole dialog, and its result is returned as it is.
  return handler ? handler(instance, templateName, owner, procedure, initParam)
                 : RunDialogBox(instance, templateName, owner, procedure, initParam);
}

LRESULT DefDriverProc(DWORD_PTR, HDRVR, UINT message, LPARAM, LPARAM) {
  switch (message) {
    case DRV_LOAD:
    case DRV_FREE:
    case DRV_OPEN:
    case DRV_CLOSE:
    case DRV_ENABLE:
    case DRV_DISABLE: return 1;
    case DRV_CONFIGURE: return DRVCNF_OK;
    case DRV_INSTALL:
    case DRV_REMOVE: return DRVCNF_RESTART;
    default: return 0;
  }
}

namespace hosted {

// Time then stands still at this value until the next call or UseRealClock.
void SetTickCount(DWORD milliseconds) {
  std::lock_guard lock(mutex);
  clockFixed = true;
  fixedTicks = milliseconds;
}

void UseRealClock() {
  std::lock_guard lock(mutex);
  clockFixed = false;
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard lock(mutex);
  messageBoxHandler = std::move(handler);
}

void SetDialogHandler(DialogHandler handler) {
  std::lock_guard lock(mutex);
  dialogHandler = std::move(handler);
}

// Each setter takes the mutex itself, so it must not be held here. The steps are therefore not one
// atomic change: another thread can see some settings already reset and others not.
void Reset() {
  UseRealClock();
  SetMessageBoxHandler(nullptr);
  SetDialogHandler(nullptr);
  SetDialogUser(nullptr);
  FailGlobalAllocationAt(0);
  FailLocalAllocationAt(0);
  FailProfileWriteAt(0);
  TakeProfileWriteFailure();
}

}  // namespace hosted
