// The person at a terminal working a dialog or a message box: the picture
// drawn with escape sequences, the keys read from the terminal.
//   Tab and Shift+Tab move the focus over the enabled buttons; the cursor
//   keys move it round the focused control's group and choose a radio
//   button they reach; Space chooses the focused one; Enter presses the
//   focused push button, else the default one; Escape or Ctrl+C cancels; a
//   letter chooses the control that it marks.
#pragma once

#include "platform/hosted/hosted_system.h"

struct TerminalChannel {
  int input;
  int output;
};

// Returns when the dialog has ended or the input has.
void WorkDialogAtTerminal(hosted::DialogSession& session, TerminalChannel terminal);
int AnswerMessageBoxAtTerminal(const char* text, const char* caption, UINT type, TerminalChannel terminal);
