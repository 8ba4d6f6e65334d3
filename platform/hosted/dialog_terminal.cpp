/*
 * Works dialogs and message boxes as loops that draw a centred picture, wait for a key and act on
 * it. The dialog loop keeps the focus index itself and passes clicks, Enter and Escape to the
 * DialogSession; the message box loop keeps a button index and returns the answer. TerminalScreen
 * holds the terminal in raw mode around either loop, its state static so that nested boxes share
 * one screen. UseTerminalUser installs both loops as the hosted system's handlers.
 */
#include "platform/hosted/dialog_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/hosted/dialog_model.h"
#include "platform/hosted/dialog_picture.h"
#include "platform/hosted/terminal_keys.h"

namespace {

constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 24;
// Between keys the picture follows changes of the terminal's size.
constexpr int kRedrawMilliseconds = 250;
constexpr char kDialogHelp[] = "Tab: move   arrows: select   Space: choose   Enter: confirm   Esc: cancel";
constexpr char kClearScreen[] = "\x1b[0m\x1b[H\x1b[2J";

struct TerminalSize {
  int columns = kDefaultColumns;
  int rows = kDefaultRows;
  bool operator==(const TerminalSize&) const = default;
};

TerminalSize SizeOf(int output) {
  winsize size{};
  // A failed query or a zero dimension yields the 80 x 24 defaults, so callers get sizes of at
  // least 1.
  if (ioctl(output, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row};
}

void WriteAll(int output, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(output, text.data() + written, text.size() - written);
    if (n <= 0) return;
    written += static_cast<size_t>(n);
  }
}

// The picture in the middle of the screen, with a line of help below it.
void Show(int output, const TextPicture& picture, TerminalSize size, const char* help) {
  // The extra row taken off below is the help line's: a 40 x 11 picture on an 80 x 24 screen
  // starts at column 20, row 6, with the help on row 17. A picture too large for the screen starts
  // at 0.
  const int column = std::max(0, (size.columns - picture.columns) / 2);
  const int row = std::max(0, (size.rows - picture.rows - 1) / 2);
  std::string text = kClearScreen + TerminalText(picture, column, row);
  TextPicture helpLine = BlankPicture(size.columns, 1);
  const int helpLength = static_cast<int>(std::string(help).size());
  PutText(helpLine, std::max(0, (size.columns - helpLength) / 2), 0, help, kCellDim, size.columns);
  // When the picture leaves no row free, the help goes over the screen's last row instead of
  // beyond it.
  text += TerminalText(helpLine, 0, std::min(row + picture.rows, size.rows - 1));
  WriteAll(output, text);
}

bool Focusable(const DialogItem& item) {
  return item.enabled && (item.kind == ControlKind::PushButton || item.kind == ControlKind::RadioButton);
}

// The next focusable control after `from` in tab order, going round; `from`
// itself when it is the only one, -1 when there is none.
int MoveFocus(const DialogWindow& dialog, int from, int step) {
  const auto count = static_cast<int>(dialog.items.size());
  for (int i = 1; i <= count; ++i) {
    // A C++ remainder can be negative, hence the second one: from 0 with step -1 and 5 items, -1
    // becomes 4. For a valid `from`, the last round comes back to `from` itself.
    const int index = ((from + step * i) % count + count) % count;
    if (Focusable(dialog.items[static_cast<size_t>(index)])) return index;
  }
  return -1;
}

// The cursor keys as Windows takes them: the focus goes round the controls
// of its own group, and an automatic radio button that it reaches is
// chosen, so that the choice shown is the one that OK stores.
void MoveInGroup(hosted::DialogSession& session, int& focus, int step) {
  const DialogWindow& dialog = session.Window();
  if (focus < 0) {
    focus = MoveFocus(dialog, -1, step);
    return;
  }
  const ItemGroup group = GroupOf(dialog, static_cast<size_t>(focus));
  const auto first = static_cast<int>(group.first);
  const auto count = static_cast<int>(group.end - group.first);
  for (int i = 1; i <= count; ++i) {
    // Offsets count from the start of the group: with items 3 to 5 and the focus on 5, a step of 1
    // gives offset 0, which is item 3.
    const int index = first + ((focus - first + step * i) % count + count) % count;
    const DialogItem& item = dialog.items[static_cast<size_t>(index)];
    if (!Focusable(item)) continue;
    focus = index;
    if (item.kind == ControlKind::RadioButton && item.automatic && !item.checked) session.Click(item.id);
    return;
  }
}

// As Windows starts: on the first enabled control with a tab stop.
int FirstFocus(const DialogWindow& dialog) {
  for (size_t i = 0; i < dialog.items.size(); ++i)
    if (dialog.items[i].tabStop && Focusable(dialog.items[i])) return static_cast<int>(i);
  // No enabled button has a tab stop, so any focusable control will do; starting from -1 makes
  // item 0 the first one tried.
  return MoveFocus(dialog, -1, 1);
}

void ChooseByLetter(hosted::DialogSession& session, int& focus, char letter) {
  const DialogWindow& dialog = session.Window();
  // When two controls share a letter, the first in item order wins; the focus moves there before
  // the click.
  for (size_t i = 0; i < dialog.items.size(); ++i)
    if (Focusable(dialog.items[i]) && Mnemonic(dialog.items[i]) == letter) {
      focus = static_cast<int>(i);
      session.Click(dialog.items[i].id);
      return;
    }
}

}  // namespace

void WorkDialogAtTerminal(hosted::DialogSession& session, TerminalChannel terminal) {
  const DialogWindow& dialog = session.Window();
  int focus = FirstFocus(dialog);
  TerminalSize shown{0, 0};
  bool changed = true;
  while (session.IsOpen()) {
    // The last key may have led to the focused control being disabled, so the focus is settled
    // again before drawing.
    if (focus < 0 || !Focusable(dialog.items[static_cast<size_t>(focus)]))
      focus = MoveFocus(dialog, focus < 0 ? -1 : focus, 1);
    const TerminalSize size = SizeOf(terminal.output);
    if (changed || !(size == shown)) {
      Show(terminal.output, DrawDialog(dialog, focus, size.columns, size.rows - 1), size, kDialogHelp);
      shown = size;
    }
    const KeyPress press = ReadKey(terminal.input, kRedrawMilliseconds);
    // Any key forces a redraw, as it may have altered other controls too; after a timeout only a
    // new size does.
    changed = press.key != Key::None;
    const DialogItem* focused = focus >= 0 ? &dialog.items[static_cast<size_t>(focus)] : nullptr;
    switch (press.key) {
      case Key::None: break;
      // The dialog may still be open here; it is then closed as cancelled once the dialog user
      // returns.
      case Key::Closed: return;
      case Key::Next: focus = MoveFocus(dialog, focus, 1); break;
      case Key::Previous: focus = MoveFocus(dialog, focus < 0 ? 0 : focus, -1); break;
      case Key::Down: MoveInGroup(session, focus, 1); break;
      case Key::Up: MoveInGroup(session, focus, -1); break;
      case Key::Space:
        if (focused != nullptr) session.Click(focused->id);
        break;
      case Key::Enter:
        if (focused != nullptr && focused->kind == ControlKind::PushButton)
          session.Click(focused->id);
        else
          session.PressEnter();
        break;
      case Key::Escape: session.PressEscape(); break;
      case Key::Letter: ChooseByLetter(session, focus, press.letter); break;
    }
  }
}

int AnswerMessageBoxAtTerminal(const char* text, const char* caption, UINT type, TerminalChannel terminal) {
  const auto buttons = MessageBoxButtons(type);
  const auto count = static_cast<int>(buttons.size());
  int focus = 0;
  for (;;) {
    const TerminalSize size = SizeOf(terminal.output);
    Show(terminal.output,
         DrawMessageBox(text != nullptr ? text : "", caption != nullptr ? caption : "", type, focus, size.columns),
         size, "Tab/arrows: move   Enter: choose");
    const KeyPress press = ReadKey(terminal.input, -1);
    switch (press.key) {
      case Key::Next:
      case Key::Down: focus = (focus + 1) % count; break;
      case Key::Previous:
      // Adding count first keeps the left side from going negative: from button 0 of 3, 2 % 3
      // gives 2, the last button.
      case Key::Up: focus = (focus + count - 1) % count; break;
      case Key::Space:
      case Key::Enter: return buttons[static_cast<size_t>(focus)].id;
      case Key::Escape:
        if (const int answer = MessageBoxEscapeAnswer(type)) return answer;
        break;
      // With no more keys to come the box has to end here, even on an answer of 0, which Escape
      // ignores.
      case Key::Closed: return MessageBoxEscapeAnswer(type);
      default: break;
    }
  }
}

namespace {

// The controlling terminal in raw mode on its alternate screen, for as long
// as the outermost box lasts: a message box or dialog opened from inside
// another shares the screen.
class TerminalScreen {
 public:
  TerminalScreen() {
    if (depth++ > 0) return;
    descriptor = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0 || tcgetattr(descriptor, &saved) != 0) return;
    termios raw = saved;
    // Raw mode also turns off the signal keys, so Ctrl+C arrives as an input byte instead of
    // killing the process with the terminal still raw.
    cfmakeraw(&raw);
    // TCSAFLUSH throws away unread input, so keys typed before the box appeared do not answer it.
    tcsetattr(descriptor, TCSAFLUSH, &raw);
    // Switches to the alternate screen and hides the cursor; the destructor undoes both while the
    // descriptor is still open.
    WriteAll(descriptor, "\x1b[?1049h\x1b[?25l");
  }
  ~TerminalScreen() {
    if (--depth > 0 || descriptor < 0) return;
    WriteAll(descriptor, "\x1b[0m\x1b[?25h\x1b[?1049l");
    tcsetattr(descriptor, TCSAFLUSH, &saved);
    close(descriptor);
    descriptor = -1;
  }
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  bool Open() const { return descriptor >= 0; }
  TerminalChannel Channel() const { return {descriptor, descriptor}; }

 private:
  static inline int depth = 0;
  static inline int descriptor = -1;
  static inline termios saved{};
};

}  // namespace

namespace hosted {

bool UseTerminalUser() {
  // Opened just to probe and closed again, because the outermost TerminalScreen opens the terminal
  // for itself.
  const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return false;
  const bool usable = isatty(terminal) != 0;
  close(terminal);
  if (!usable) return false;
  SetDialogUser([](DialogSession& session) {
    const TerminalScreen screen;
    if (screen.Open()) WorkDialogAtTerminal(session, screen.Channel());
  });
  SetMessageBoxHandler([](HWND, const char* text, const char* caption, UINT type) {
    const TerminalScreen screen;
    // IDOK matches what a message box answers when no handler is set.
    return screen.Open() ? AnswerMessageBoxAtTerminal(text, caption, type, screen.Channel()) : IDOK;
  });
  return true;
}

}  // namespace hosted
