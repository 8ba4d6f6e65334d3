// A dialog box while it is open: its controls with their live state, made
// from a template of the module's resource script, and what a click on one
// of them does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/hosted/resource_script.h"
#include "platform/hosted/win16_api.h"

enum class ControlKind { Text, Rectangle, GroupBox, PushButton, RadioButton };
enum class TextAlign { Left, Centre, Right };

struct DialogItem {
  HWND hwnd = 0;
  uint16_t id = 0;
  ControlKind kind = ControlKind::Text;
  TextAlign align = TextAlign::Left;
  bool isDefault = false;   // the push button that Enter presses
  bool automatic = false;   // a radio button that checks itself when clicked
  bool groupStart = false;  // WS_GROUP: the first control of a group
  bool tabStop = false;
  bool enabled = true;
  bool checked = false;
  bool showsPrefix = true;  // '&' marks the next letter as the mnemonic
  std::string text;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogWindow {
  HWND hwnd = 0;
  HWND owner = 0;
  uint16_t templateId = 0;
  std::string caption;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  DLGPROC procedure = nullptr;
  std::vector<DialogItem> items;  // in template order, the tab order
  bool ended = false;
  int result = 0;
};

// Empty when the template holds a control the model does not have: such a
// dialog cannot be created.
std::optional<DialogWindow> MakeDialogWindow(const DialogTemplate& dialogTemplate, DLGPROC procedure);

// The controls of the group that holds item `index`: from the nearest
// WS_GROUP control at or before it up to (not including) the next one.
struct ItemGroup {
  size_t first;
  size_t end;
};
ItemGroup GroupOf(const DialogWindow& dialog, size_t index);

// Control ids are 16-bit: -1 finds the control 0xFFFF.
DialogItem* FindItem(DialogWindow& dialog, int id);
const DialogItem* FindItem(const DialogWindow& dialog, int id);

// What the dialog manager sends when a control is chosen: WM_COMMAND with the
// id, the control's handle and BN_CLICKED.
void SendCommand(DialogWindow& dialog, int id);
// A click as the mouse makes it: nothing for a disabled control or one that
// takes no clicks (false); an automatic radio button checks itself and
// unchecks the others of its group before its WM_COMMAND.
bool ClickItem(DialogWindow& dialog, DialogItem& item);
// Enter: the default push button's command, IDOK when there is none.
void PressEnter(DialogWindow& dialog);
// Escape, or closing the window: IDCANCEL.
void PressEscape(DialogWindow& dialog);

// The text as shown: a single '&' removed, "&&" as one '&'.
std::string ShownText(const DialogItem& item);
// The letter after a single '&', in lower case; 0 when there is none.
char Mnemonic(const DialogItem& item);
