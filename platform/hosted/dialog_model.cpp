/*
 * Turns a dialog template into live controls and translates clicks and keys into WM_COMMAND calls
 * to the dialog procedure. MakeDialogWindow copies the template and rejects it as a whole if one
 * control is of an unsupported kind. Handles stay 0 here and have to be filled in by whoever opens
 * the dialog. Afterwards ClickItem, PressEnter and PressEscape all end in SendCommand, and none of
 * them sends anything once the dialog has ended.
 */
#include "platform/hosted/dialog_model.h"

#include <cctype>
#include <string_view>

#include "platform/hosted/same_name.h"

namespace {

// A place in dialog units, as the template gives it.
template <typename To, typename From>
void CopyPlace(const From& from, To& to) {
  to.x = from.x;
  to.y = from.y;
  to.cx = from.cx;
  to.cy = from.cy;
}

bool DescribeButton(DWORD style, DialogItem& item) {
  // Each fallthrough adds one flag to the plain kind below it. Other button types, check boxes
  // among them, return false.
  switch (style & BS_TYPEMASK) {
    case BS_DEFPUSHBUTTON: item.isDefault = true; [[fallthrough]];
    case BS_PUSHBUTTON: item.kind = ControlKind::PushButton; return true;
    case BS_AUTORADIOBUTTON: item.automatic = true; [[fallthrough]];
    case BS_RADIOBUTTON: item.kind = ControlKind::RadioButton; return true;
    case BS_GROUPBOX: item.kind = ControlKind::GroupBox; return true;
    default: return false;
  }
}

bool DescribeStatic(DWORD style, DialogItem& item) {
  // The flag lies outside the type bits, so it is read apart from them. Buttons keep the default
  // and always treat '&' as a prefix.
  item.showsPrefix = (style & SS_NOPREFIX) == 0;
  switch (style & SS_TYPEMASK) {
    case SS_LEFT: item.align = TextAlign::Left; break;
    case SS_CENTER: item.align = TextAlign::Centre; break;
    case SS_RIGHT: item.align = TextAlign::Right; break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    // Filled rectangles and frames become one kind; their shade is not kept.
    case SS_WHITEFRAME: item.kind = ControlKind::Rectangle; return true;
    default: return false;
  }
  item.kind = ControlKind::Text;
  return true;
}

std::optional<DialogItem> MakeItem(const DialogControl& control) {
  DialogItem item;
  item.id = control.id;
  item.text = control.text;
  CopyPlace(control, item);
  item.groupStart = (control.style & WS_GROUP) != 0;
  item.tabStop = (control.style & WS_TABSTOP) != 0;
  item.enabled = (control.style & WS_DISABLED) == 0;
  const bool known = SameNameIgnoringCase(control.className, "BUTTON")   ? DescribeButton(control.style, item)
                     : SameNameIgnoringCase(control.className, "STATIC") ? DescribeStatic(control.style, item)
                                                                         : false;
  if (!known) return std::nullopt;
  return item;
}

void UncheckGroupRadios(DialogWindow& dialog, size_t index) {
  const ItemGroup group = GroupOf(dialog, index);
  for (size_t i = group.first; i < group.end; ++i) {
    DialogItem& other = dialog.items[i];
    // Radio buttons that are not automatic keep their state, which is the procedure's to change.
    if (i != index && other.kind == ControlKind::RadioButton && other.automatic) other.checked = false;
  }
}

}  // namespace

std::optional<DialogWindow> MakeDialogWindow(const DialogTemplate& dialogTemplate, DLGPROC procedure) {
  DialogWindow dialog;
  dialog.templateId = dialogTemplate.id;
  dialog.caption = dialogTemplate.caption;
  CopyPlace(dialogTemplate, dialog);
  dialog.procedure = procedure;
  for (const DialogControl& control : dialogTemplate.controls) {
    std::optional<DialogItem> item = MakeItem(control);
    if (!item) return std::nullopt;
    dialog.items.push_back(std::move(*item));
  }
  return dialog;
}

// With groups starting at items 0, 3 and 7, index 4 gives 3 up to 7. Without a start before it,
// the group begins at item 0.
ItemGroup GroupOf(const DialogWindow& dialog, size_t index) {
  size_t first = index;
  while (first > 0 && !dialog.items[first].groupStart) --first;
  size_t end = index + 1;
  while (end < dialog.items.size() && !dialog.items[end].groupStart) ++end;
  return {first, end};
}

// With duplicate ids the first in template order wins, so later controls sharing the id 0xFFFF are
// out of reach.
DialogItem* FindItem(DialogWindow& dialog, int id) {
  for (DialogItem& item : dialog.items)
    if (item.id == static_cast<uint16_t>(id)) return &item;
  return nullptr;
}

const DialogItem* FindItem(const DialogWindow& dialog, int id) {
  // The cast only shares the search above; nothing is modified, and the result is const again.
  return FindItem(const_cast<DialogWindow&>(dialog), id);
}

void SendCommand(DialogWindow& dialog, int id) {
  const DialogItem* item = FindItem(dialog, id);
  // An id without a control is still sent, with handle 0: IDOK and IDCANCEL need no button.
  const LPARAM control = item != nullptr ? item->hwnd : 0;
  dialog.procedure(dialog.hwnd, WM_COMMAND, static_cast<WPARAM>(id), control | static_cast<LPARAM>(BN_CLICKED) << 16);
}

bool ClickItem(DialogWindow& dialog, DialogItem& item) {
  if (dialog.ended || !item.enabled) return false;
  if (item.kind == ControlKind::RadioButton && item.automatic) {
    // The index comes from the address, so `item` must be an element of dialog.items, not a copy.
    UncheckGroupRadios(dialog, static_cast<size_t>(&item - dialog.items.data()));
    item.checked = true;
  } else if (item.kind != ControlKind::PushButton && item.kind != ControlKind::RadioButton) {
    return false;
  }
  // Sent last, so that the procedure already sees the new check marks.
  SendCommand(dialog, item.id);
  return true;
}

void PressEnter(DialogWindow& dialog) {
  if (dialog.ended) return;
  for (const DialogItem& item : dialog.items)
    if (item.kind == ControlKind::PushButton && item.isDefault) {
      // A disabled default button swallows Enter; IDOK is the fallback only when the dialog has no
      // default button.
      if (item.enabled) SendCommand(dialog, item.id);
      return;
    }
  SendCommand(dialog, IDOK);
}

void PressEscape(DialogWindow& dialog) {
  if (!dialog.ended) SendCommand(dialog, IDCANCEL);
}

std::string ShownText(const DialogItem& item) {
  if (!item.showsPrefix) return item.text;
  std::string shown;
  for (size_t i = 0; i < item.text.size(); ++i) {
    // Skipping one '&' and copying what follows covers both cases: "Save && &Exit" becomes "Save &
    // Exit". A '&' at the very end has nothing to mark and stays.
    if (item.text[i] == '&' && i + 1 < item.text.size()) ++i;
    shown += item.text[i];
  }
  return shown;
}

char Mnemonic(const DialogItem& item) {
  if (!item.showsPrefix) return 0;
  for (size_t i = 0; i + 1 < item.text.size(); ++i) {
    if (item.text[i] != '&') continue;
    // tolower needs a value in unsigned char range, and a plain char may be negative for letters
    // above 127.
    if (item.text[i + 1] != '&') return static_cast<char>(std::tolower(static_cast<unsigned char>(item.text[i + 1])));
    // Steps over the second '&' of a pair, which would otherwise mark the character after it.
    ++i;
  }
  return 0;
}
