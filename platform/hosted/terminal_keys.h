// Keys read from a terminal in raw mode, with the escape sequences of the
// cursor keys decoded.
#pragma once

enum class Key {
  None,      // nothing arrived in time
  Next,      // Tab
  Previous,  // Shift+Tab
  Down,      // cursor down or right
  Up,        // cursor up or left
  Space,
  Enter,
  Escape,  // Escape alone, or Ctrl+C
  Letter,
  Closed,  // the end of the input
};

struct KeyPress {
  Key key = Key::None;
  char letter = 0;  // for Key::Letter, in lower case
};

// Waits up to `timeoutMilliseconds` for a key; -1 waits as long as it takes.
KeyPress ReadKey(int input, int timeoutMilliseconds);
