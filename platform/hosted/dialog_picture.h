// Dialogs and message boxes drawn in character cells at their templates'
// layout: dialog units scaled to cells, rows closed up where the terminal is
// too short for the full height.
#pragma once

#include <string>
#include <vector>

#include "platform/hosted/dialog_model.h"
#include "platform/hosted/text_picture.h"

// The dialog, its caption in the top border, in at most `columns` x `rows`
// cells; `focus` is the index of the control that has the focus, or -1.
TextPicture DrawDialog(const DialogWindow& dialog, int focus, int columns, int rows);

struct MessageBoxButton {
  const char* label;
  int id;
};
// The buttons of a message box type, left to right.
std::vector<MessageBoxButton> MessageBoxButtons(unsigned type);
// What Escape answers: IDCANCEL when there is such a button, IDOK for a box
// with only OK, 0 (Escape does nothing) otherwise.
int MessageBoxEscapeAnswer(unsigned type);

TextPicture DrawMessageBox(const std::string& text, const std::string& caption, unsigned type, int focusedButton,
                           int columns);
