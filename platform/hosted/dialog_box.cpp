/*
 * Runs a modal dialog without a window system: a registered callback, the dialog user, plays the
 * person at the screen. RunDialogBox builds the dialog from the module's resource script, opens
 * it, sends WM_INITDIALOG and hands a DialogSession to the user, whose clicks and keys reach the
 * dialog procedure through the dialog model. The call returns the procedure's result once the
 * dialog has ended, or -1. A user must be set beforehand, or no dialog opens.
 */
#include "platform/hosted/dialog_box.h"

#include <mutex>

#include "platform/hosted/dialog_registry.h"
#include "platform/hosted/hosted_system.h"
#include "platform/hosted/module_resources.h"
#include "platform/hosted/same_name.h"

namespace {

std::mutex mutex;
hosted::DialogUser dialogUser;

// Returns a copy so that the lock is free while the user runs; the mutex is not recursive, and a
// user may open a nested dialog or set another user.
hosted::DialogUser CurrentUser() {
  std::lock_guard lock(mutex);
  return dialogUser;
}

// A template name is a number made with MAKEINTRESOURCE or a string.
const DialogTemplate* FindTemplate(const ResourceScript& script, LPCSTR templateName) {
  // Values up to 0xFFFF are ids and must not be read as string pointers.
  const auto value = reinterpret_cast<uintptr_t>(templateName);
  if (value <= 0xFFFF) return FindDialog(script, static_cast<uint16_t>(value));
  for (const DialogTemplate& dialog : script.dialogs)
    if (!dialog.name.empty() && SameNameIgnoringCase(dialog.name, templateName)) return &dialog;
  return nullptr;
}

// The control that WM_INITDIALOG proposes for the focus: the first enabled
// one with a tab stop.
HWND FirstTabStop(const DialogWindow& dialog) {
  for (const DialogItem& item : dialog.items)
    if (item.tabStop && item.enabled) return item.hwnd;
  return 0;
}

}  // namespace

int RunDialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM initParam) {
  const hosted::DialogUser user = CurrentUser();
  const ModuleImage* image = FindModuleImage(instance);
  if (!user || procedure == nullptr || image == nullptr || image->resourceScript == nullptr) return -1;
  const ResourceScriptResult& parsed = ResourcesOfScript(image->resourceScript)->parsed;
  if (!parsed.script) return -1;
  const DialogTemplate* dialogTemplate = FindTemplate(*parsed.script, templateName);
  if (dialogTemplate == nullptr || dialogTemplate->controls.size() > kMaxDialogItems) return -1;
  std::optional<DialogWindow> dialog = MakeDialogWindow(*dialogTemplate, procedure);
  if (!dialog) return -1;
  dialog->owner = owner;

  // The handle is still 0 at this point; if it is 0 after opening, the dialog got none and cannot
  // be addressed. Declared after the dialog, the scope ends before the dialog is destroyed.
  const OpenDialogScope open(*dialog);
  if (dialog->hwnd == 0) return -1;
  procedure(dialog->hwnd, WM_INITDIALOG, FirstTabStop(*dialog), initParam);
  // The procedure may already end the dialog while handling WM_INITDIALOG; the user then never
  // sees it.
  if (!dialog->ended) {
    hosted::DialogSession session(*dialog);
    user(session);
  }
  // A user that returns with the dialog open counts as closing it. The procedure may ignore
  // IDCANCEL, and then the result is -1.
  PressEscape(*dialog);
  return dialog->ended ? dialog->result : -1;
}

namespace hosted {

void SetDialogUser(DialogUser user) {
  std::lock_guard lock(mutex);
  dialogUser = std::move(user);
}

HWND DialogSession::Handle() const { return dialog_.hwnd; }
int DialogSession::TemplateId() const { return dialog_.templateId; }
const std::string& DialogSession::Caption() const { return dialog_.caption; }
bool DialogSession::IsOpen() const { return !dialog_.ended; }
int DialogSession::Result() const { return dialog_.result; }
bool DialogSession::HasControl(int id) const { return FindItem(dialog_, id) != nullptr; }

// A missing control and an empty text look the same here; HasControl tells them apart.
std::string DialogSession::Text(int id) const {
  const DialogItem* item = FindItem(dialog_, id);
  return item != nullptr ? item->text : std::string();
}

bool DialogSession::Checked(int id) const {
  const DialogItem* item = FindItem(dialog_, id);
  return item != nullptr && item->checked;
}

bool DialogSession::Enabled(int id) const {
  const DialogItem* item = FindItem(dialog_, id);
  return item != nullptr && item->enabled;
}

bool DialogSession::Click(int id) {
  DialogItem* item = FindItem(dialog_, id);
  return item != nullptr && ClickItem(dialog_, *item);
}

// Without the leading `::` the name would find this member, which takes no argument.
void DialogSession::PressEnter() { ::PressEnter(dialog_); }
void DialogSession::PressEscape() { ::PressEscape(dialog_); }

// Only sends the message; whether the dialog ends is up to its procedure.
void DialogSession::EndSession() {
  if (!dialog_.ended) dialog_.procedure(dialog_.hwnd, WM_ENDSESSION, 1, 0);
}

}  // namespace hosted
