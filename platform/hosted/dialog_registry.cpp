/*
 * Hands out window handles to open dialogs and turns a handle back into its dialog or control. A
 * scope enters its dialog in a shared map when built and takes it out when destroyed; the map
 * holds plain pointers, so the dialog must outlive its scope.
 */
#include "platform/hosted/dialog_registry.h"

#include <map>
#include <mutex>

namespace {

// A dialog takes a block of 256 handles: its own, then one per control.
constexpr HWND kFirstDialogHandle = 0x4000;
constexpr HWND kHandleBlock = 0x100;

std::mutex mutex;
std::map<HWND, DialogWindow*> dialogs;
HWND lastHandle = 0;

// Room for this many dialogs open at once, nested or on several threads.
constexpr size_t kMaxOpenDialogs = (0x10000 - kFirstDialogHandle) / kHandleBlock;

// The caller holds the mutex. The check for a full table comes first because the search would
// never end with every block taken.
HWND NextFreeHandle() {
  if (dialogs.size() == kMaxOpenDialogs) return 0;
  do {
    lastHandle = static_cast<HWND>(lastHandle + kHandleBlock);
    if (lastHandle < kFirstDialogHandle) lastHandle = kFirstDialogHandle;
  } while (dialogs.count(lastHandle) != 0);
  return lastHandle;
}

}  // namespace

OpenDialogScope::OpenDialogScope(DialogWindow& dialog) {
  std::lock_guard lock(mutex);
  hwnd_ = NextFreeHandle();
  dialog.hwnd = hwnd_;
  if (hwnd_ == 0) return;
  for (size_t i = 0; i < dialog.items.size(); ++i) dialog.items[i].hwnd = static_cast<HWND>(hwnd_ + 1 + i);
  dialogs[hwnd_] = &dialog;
}

OpenDialogScope::~OpenDialogScope() {
  if (hwnd_ == 0) return;
  std::lock_guard lock(mutex);
  dialogs.erase(hwnd_);
}

DialogWindow* OpenDialog(HWND dialog) {
  std::lock_guard lock(mutex);
  const auto found = dialogs.find(dialog);
  return found == dialogs.end() ? nullptr : found->second;
}

DialogItem* OpenDialogItem(HWND control) {
  // Handle 0x4103 gives dialog 0x4100 and index 3, which is items[2]; index 0 is the dialog
  // itself.
  DialogWindow* dialog = OpenDialog(static_cast<HWND>(control & ~(kHandleBlock - 1)));
  const size_t index = control & (kHandleBlock - 1);
  if (dialog == nullptr || index == 0 || index > dialog->items.size()) return nullptr;
  return &dialog->items[index - 1];
}
