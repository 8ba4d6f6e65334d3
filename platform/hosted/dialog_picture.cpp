/*
 * Draws dialogs and message boxes as text pictures made of character cells. For a dialog, LayOut
 * scales dialog units to cells, MakeEntries lists what takes up rows, and PlaceEntries assigns the
 * rows, with the vertical scale lowered until the picture fits. DrawDialog then paints the border,
 * the group boxes and last the controls. Message boxes skip the layout and compute their size from
 * the text, buttons and caption. Text is measured and wrapped in its ANSI form, where one byte is
 * one cell, and turned into UTF-8 only when it is put into the picture.
 */
#include "platform/hosted/dialog_picture.h"

#include <algorithm>
#include <cmath>

namespace {

// A cell is about as wide as three dialog units of running text in the
// dialog font, and a line of that font is eight units high.
constexpr double kColumnsPerDlu = 1.0 / 3.0;
// Together with the column scale this sets the largest size; LayOut may shrink both but never
// enlarges them.
constexpr double kFullRowsPerDlu = 1.0 / 8.0;
// Steps by which the rows are closed up when the terminal is too short.
constexpr int kRowScaleSteps = 100;

// Strings rather than characters, as each line glyph takes several bytes in UTF-8.
constexpr char kHorizontal[] = "─";
constexpr char kVertical[] = "│";

int Cells(double dlu, double scale) { return static_cast<int>(std::lround(dlu * scale)); }

// Breaks at spaces only. "Save changes now" at width 7 gives "Save", "changes" and "now", since 4
// + 1 + 7 is over 7. Spaces in a row survive inside a line because each yields an empty word.
std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  const auto limit = static_cast<size_t>(std::max(width, 1));
  while (i < text.size()) {
    // find gives npos after the last word; the minimum turns that into the end of the text, and
    // the step past it ends the loop.
    const size_t end = std::min(text.find(' ', i), text.size());
    std::string word = text.substr(i, end - i);
    i = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() > limit) {
      lines.push_back(line);
      line.clear();
    }
    // A pending line has been flushed by now, as such a word never fits behind it, so the pieces
    // come out in order. The remainder starts the next line.
    while (word.size() > limit) {  // a word wider than the control is broken
      lines.push_back(word.substr(0, limit));
      word.erase(0, limit);
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  // Empty text still gives one empty line, so that a text control always takes a row.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// One thing that takes rows: a control, or the bottom edge of a group box.
struct Entry {
  // Index into the dialog's items, not a control id. Both entries of a group box carry the same
  // index, which is how DrawDialog pairs them.
  size_t item = 0;
  bool groupBottom = false;
  int dluTop = 0;
  int column = 0, width = 0;
  int rows = 1;
  int row = 0;
};

// Entry columns and rows count from 0 inside the border; drawing adds 1 to each.
struct Layout {
  int columns = 0, rows = 0;   // inside the border
  std::vector<Entry> entries;  // ordered from top to bottom
};

std::vector<Entry> MakeEntries(const DialogWindow& dialog, double columnsPerDlu) {
  std::vector<Entry> entries;
  for (size_t i = 0; i < dialog.items.size(); ++i) {
    const DialogItem& item = dialog.items[i];
    Entry entry;
    entry.item = i;
    entry.dluTop = item.y;
    entry.column = Cells(item.x, columnsPerDlu);
    // The width is the distance between two rounded edges, so controls that touch in dialog units
    // also touch in cells. At a third of a column per unit, x 10 and cx 40 run from column 3 to
    // 17, a width of 14, where rounding cx alone would give 13.
    entry.width = std::max(1, Cells(item.x + item.cx, columnsPerDlu) - entry.column);
    if (item.kind == ControlKind::Text) entry.rows = static_cast<int>(WrapWords(ShownText(item), entry.width).size());
    entries.push_back(entry);
    // The bottom edge gets an entry of its own, so that controls inside the box can push it down
    // as they push each other.
    if (item.kind == ControlKind::GroupBox) {
      entry.groupBottom = true;
      entry.dluTop = item.y + item.cy;
      entries.push_back(entry);
    }
  }
  // PlaceEntries relies on this order. Being stable, the sort keeps template order among entries
  // with the same top.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.dluTop < b.dluTop; });
  return entries;
}

// The right end is exclusive: columns 3 to 17 and a neighbour starting at 17 do not overlap.
bool Overlap(const Entry& a, const Entry& b) { return a.column < b.column + b.width && b.column < a.column + a.width; }

// Each entry goes to the row its dialog units give, or further down, below
// everything above it that it would cover; entries that start at the same
// unit stay on one row.
Layout PlaceEntries(const DialogWindow& dialog, std::vector<Entry> entries, double rowsPerDlu, int columns) {
  Layout layout;
  layout.columns = columns;
  layout.rows = Cells(dialog.cy, rowsPerDlu);
  for (size_t first = 0; first < entries.size();) {
    size_t last = first;
    while (last < entries.size() && entries[last].dluTop == entries[first].dluTop) ++last;
    int row = Cells(entries[first].dluTop, rowsPerDlu);
    // The lowest row that one entry needs becomes the row of all entries with this top. A text at
    // unit 8 with three lines fills rows 1 to 3; a button below it at unit 24 would start on row 3
    // and moves to 4.
    for (size_t i = first; i < last; ++i)
      for (size_t placed = 0; placed < first; ++placed)
        if (Overlap(entries[i], entries[placed])) row = std::max(row, entries[placed].row + entries[placed].rows);
    for (size_t i = first; i < last; ++i) {
      entries[i].row = row;
      // Entries that were pushed down can make the dialog taller than its own units ask for.
      layout.rows = std::max(layout.rows, row + entries[i].rows);
    }
    first = last;
  }
  layout.entries = std::move(entries);
  return layout;
}

Layout LayOut(const DialogWindow& dialog, int columns, int rows) {
  // The 2 is for the left and right border. A dialog 300 units wide on 80 columns gets 78 / 300
  // instead of a third; a width of 0 would divide by zero.
  const double columnsPerDlu =
      dialog.cx > 0 ? std::min(kColumnsPerDlu, (columns - 2) / static_cast<double>(dialog.cx)) : 0;
  const int inner = Cells(dialog.cx, columnsPerDlu);
  const std::vector<Entry> entries = MakeEntries(dialog, columnsPerDlu);
  Layout layout;
  // At full scale a dialog 200 units high takes 25 rows and 2 for the border; with 24 available,
  // the scale falls until at most 22 are left inside. Only gaps shrink, as wrapped lines keep
  // their rows. If even step 0 is too tall, that last layout is used and DrawDialog cuts the
  // picture.
  for (int step = kRowScaleSteps; step >= 0; --step) {
    layout = PlaceEntries(dialog, entries, kFullRowsPerDlu * step / kRowScaleSteps, inner);
    if (layout.rows + 2 <= rows) break;
  }
  return layout;
}

// The title sits in the top edge: centred for a window, at the left for a
// group box.
void DrawFrame(TextPicture& picture, int column, int row, int width, int height, const std::string& title, bool centred,
               uint8_t style) {
  // Both are the last cell inside the frame, not one past it.
  const int right = column + width - 1;
  const int bottom = row + height - 1;
  for (int c = column + 1; c < right; ++c) {
    PutGlyph(picture, c, row, kHorizontal, style);
    PutGlyph(picture, c, bottom, kHorizontal, style);
  }
  for (int r = row + 1; r < bottom; ++r) {
    PutGlyph(picture, column, r, kVertical, style);
    PutGlyph(picture, right, r, kVertical, style);
  }
  PutGlyph(picture, column, row, "┌", style);
  PutGlyph(picture, right, row, "┐", style);
  PutGlyph(picture, column, bottom, "└", style);
  PutGlyph(picture, right, bottom, "┘", style);
  if (title.empty()) return;
  const std::string padded = " " + title + " ";
  const int room = width - 2;
  // Limited to the space between the corners, so that a long title cannot move the start left of
  // the frame. In a width of 20, " Setup " has 7 cells and starts 6 in.
  const int length = std::min(static_cast<int>(padded.size()), room);
  const int start = centred ? column + (width - length) / 2 : column + 1;
  PutText(picture, start, row, Utf8FromAnsi(padded), style, room);
}

int AlignedColumn(const Entry& entry, TextAlign align, int length) {
  // Text wider than its control has no spare room and starts at the left whatever its alignment.
  // In a width of 14, 5 cells move by 4 when centred and by 9 at the right.
  const int spare = std::max(0, entry.width - length);
  switch (align) {
    case TextAlign::Centre: return entry.column + spare / 2;
    case TextAlign::Right: return entry.column + spare;
    case TextAlign::Left: break;
  }
  return entry.column;
}

// The mnemonic letter is underlined where `shown` starts at `column`.
void UnderlineMnemonic(TextPicture& picture, const DialogItem& item, int column, int row) {
  if (Mnemonic(item) == 0) return;
  // The letter follows the first single '&': count the shown characters before it.
  int before = 0;
  // A pair "&&" shows as one character and so counts once: in "Save && &Exit" the count stops at
  // 7, where the E of "Save & Exit" stands.
  for (size_t i = 0; i + 1 < item.text.size(); ++i, ++before) {
    if (item.text[i] != '&') continue;
    if (item.text[i + 1] != '&') break;
    ++i;
  }
  AddStyle(picture, column + before, row, 1, kCellUnderline);
}

void DrawEntry(TextPicture& picture, const Entry& entry, const DialogItem& item, bool focused, bool isDefault) {
  const int column = entry.column + 1;  // inside the border
  const int row = entry.row + 1;
  uint8_t style = item.enabled ? kCellPlain : kCellDim;
  const std::string shown = ShownText(item);
  // A copy moved inside the border, because AlignedColumn works from the entry's own column.
  Entry inside = entry;
  inside.column = column;
  switch (item.kind) {
    case ControlKind::Text: {
      // Must wrap the same text at the same width as MakeEntries did, or the lines would not match
      // the rows reserved for them.
      const std::vector<std::string> lines = WrapWords(shown, entry.width);
      for (size_t i = 0; i < lines.size(); ++i) {
        const int length = static_cast<int>(lines[i].size());
        PutText(picture, AlignedColumn(inside, item.align, length), row + static_cast<int>(i), Utf8FromAnsi(lines[i]),
                style, entry.width);
      }
      break;
    }
    case ControlKind::Rectangle:
      // Takes one row whatever the control's height, so rectangles and frames appear as separator
      // lines.
      for (int c = 0; c < entry.width; ++c) PutGlyph(picture, column + c, row, kHorizontal, style);
      break;
    case ControlKind::GroupBox: break;  // drawn with its frame
    case ControlKind::PushButton: {
      const std::string label = "[ " + shown + " ]";
      const int length = std::min(static_cast<int>(label.size()), entry.width);
      const int start = AlignedColumn(inside, TextAlign::Centre, length);
      if (isDefault) style |= kCellBold;
      if (focused) style |= kCellReverse;
      PutText(picture, start, row, Utf8FromAnsi(label), style, entry.width);
      // The 2 skips the "[ " in front of the text.
      UnderlineMnemonic(picture, item, start + 2, row);
      break;
    }
    case ControlKind::RadioButton: {
      // Only the control's text is converted: the bullet is already UTF-8 and would be garbled by
      // a second conversion. Both marks take 4 cells, which is the offset of the mnemonic below.
      const std::string label = std::string(item.checked ? "(•) " : "( ) ") + Utf8FromAnsi(shown);
      if (focused) style |= kCellReverse;
      PutText(picture, column, row, label, style, entry.width);
      UnderlineMnemonic(picture, item, column + 4, row);
      break;
    }
  }
}

// The push button that Enter presses: a focused push button, else the
// template's default one.
int DefaultButton(const DialogWindow& dialog, int focus) {
  // A negative focus means none; any other value must be a valid index into the items.
  if (focus >= 0 && dialog.items[static_cast<size_t>(focus)].kind == ControlKind::PushButton) return focus;
  for (size_t i = 0; i < dialog.items.size(); ++i)
    if (dialog.items[i].kind == ControlKind::PushButton && dialog.items[i].isDefault) return static_cast<int>(i);
  return -1;
}

}  // namespace

TextPicture DrawDialog(const DialogWindow& dialog, int focus, int columns, int rows) {
  const Layout layout = LayOut(dialog, columns, rows);
  // The height is capped at the rows available, so a layout that never fitted loses its lower
  // part.
  TextPicture picture = BlankPicture(layout.columns + 2, std::min(layout.rows + 2, rows));
  DrawFrame(picture, 0, 0, picture.columns, picture.rows, dialog.caption, true, kCellPlain);
  // Group boxes first, so that what lies inside them is drawn over their frames.
  std::vector<const Entry*> tops;
  // Collected in top-to-bottom order, so a box nested lower down is drawn over the frame around
  // it.
  for (const Entry& entry : layout.entries)
    if (dialog.items[entry.item].kind == ControlKind::GroupBox && !entry.groupBottom) tops.push_back(&entry);
  for (const Entry* top : tops) {
    const DialogItem& item = dialog.items[top->item];
    // The search cannot miss, because MakeEntries adds a bottom for every group box; its result is
    // therefore used without a check.
    const auto bottom = std::find_if(layout.entries.begin(), layout.entries.end(),
                                     [&](const Entry& e) { return e.groupBottom && e.item == top->item; });
    // Both edges count: a top on row 2 and a bottom on row 6 make a frame 5 rows high.
    DrawFrame(picture, top->column + 1, top->row + 1, top->width, bottom->row - top->row + 1, ShownText(item), false,
              item.enabled ? kCellPlain : kCellDim);
  }
  const int isDefault = DefaultButton(dialog, focus);
  for (const Entry& entry : layout.entries) {
    if (entry.groupBottom) continue;
    const auto index = static_cast<int>(entry.item);
    DrawEntry(picture, entry, dialog.items[entry.item], index == focus, index == isDefault);
  }
  return picture;
}

// The order is the order on screen, and DrawMessageBox takes its focused button as an index into
// this list. Types not listed, MB_OK included, get a single OK.
std::vector<MessageBoxButton> MessageBoxButtons(unsigned type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{"Abort", IDABORT}, {"Retry", IDRETRY}, {"Ignore", IDIGNORE}};
    case MB_YESNOCANCEL: return {{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}};
    case MB_YESNO: return {{"Yes", IDYES}, {"No", IDNO}};
    case MB_RETRYCANCEL: return {{"Retry", IDRETRY}, {"Cancel", IDCANCEL}};
    default: return {{"OK", IDOK}};
  }
}

// 0 means that Escape gives no answer, as for Yes/No and Abort/Retry/Ignore, where no button
// stands for cancelling.
int MessageBoxEscapeAnswer(unsigned type) {
  const std::vector<MessageBoxButton> buttons = MessageBoxButtons(type);
  for (const MessageBoxButton& button : buttons)
    if (button.id == IDCANCEL) return IDCANCEL;
  return buttons.size() == 1 ? IDOK : 0;
}

TextPicture DrawMessageBox(const std::string& text, const std::string& caption, unsigned type, int focusedButton,
                           int columns) {
  constexpr int kWidestText = 50;
  const char* icon = nullptr;
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: icon = "(X)"; break;
    case MB_ICONQUESTION: icon = "(?)"; break;
    case MB_ICONEXCLAMATION: icon = "(!)"; break;
    case MB_ICONINFORMATION: icon = "(i)"; break;
    default: break;
  }
  // Three cells of icon and a blank.
  const int iconWidth = icon != nullptr ? 4 : 0;
  const std::vector<MessageBoxButton> buttons = MessageBoxButtons(type);
  std::string buttonRow;
  std::vector<int> buttonStarts;
  for (const MessageBoxButton& button : buttons) {
    if (!buttonRow.empty()) buttonRow += "  ";
    // Noted before the label is added: in "[ Yes ]  [ No ]" the buttons start at 0 and 9, which
    // places the highlight later.
    buttonStarts.push_back(static_cast<int>(buttonRow.size()));
    buttonRow += std::string("[ ") + button.label + " ]";
  }
  // The 4 covers both borders and a blank beside each: 40 columns with an icon leave 32 for text.
  // At least 1 is kept for very narrow screens.
  const int room = std::max(1, std::min(kWidestText, columns - 4 - iconWidth));
  const std::vector<std::string> lines = WrapWords(text, room);
  int textWidth = 0;
  for (const std::string& line : lines) textWidth = std::max(textWidth, static_cast<int>(line.size()));
  // The widest of text, buttons and caption decides, with 2 for the blanks that DrawFrame puts
  // around the caption and 2 for the side margins. "Save changes?" with an icon needs 17, Yes and
  // No 15, so the inner width is 19 and the picture is 21 wide.
  const int inner =
      std::max({iconWidth + textWidth, static_cast<int>(buttonRow.size()), static_cast<int>(caption.size()) + 2}) + 2;
  // Four more rows than text lines: the two borders, an empty row and the button row.
  TextPicture picture = BlankPicture(std::min(inner + 2, columns), static_cast<int>(lines.size()) + 4);
  DrawFrame(picture, 0, 0, picture.columns, picture.rows, caption, true, kCellPlain);
  if (icon != nullptr) PutText(picture, 2, 1, icon, kCellBold, 3);
  for (size_t i = 0; i < lines.size(); ++i)
    PutText(picture, 2 + iconWidth, 1 + static_cast<int>(i), Utf8FromAnsi(lines[i]), kCellPlain, room);
  const int buttonColumn = (picture.columns - static_cast<int>(buttonRow.size())) / 2;
  const int buttonLine = picture.rows - 2;
  PutText(picture, buttonColumn, buttonLine, buttonRow, kCellPlain, picture.columns - 2);
  // An index outside the list, such as -1, highlights nothing. The 4 added to the label length
  // covers the brackets and their blanks.
  if (focusedButton >= 0 && focusedButton < static_cast<int>(buttons.size()))
    AddStyle(picture, buttonColumn + buttonStarts[static_cast<size_t>(focusedButton)], buttonLine,
             static_cast<int>(std::string(buttons[static_cast<size_t>(focusedButton)].label).size()) + 4, kCellReverse);
  return picture;
}
