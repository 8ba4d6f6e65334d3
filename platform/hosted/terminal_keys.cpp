#include "platform/hosted/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>

namespace {

// How long the rest of an escape sequence may take to follow its Escape.
constexpr int kSequenceMilliseconds = 50;
constexpr char kCtrlC = 3;

// 1 when a byte was read, 0 on timeout, -1 at the end of the input.
int ReadByte(int input, int timeoutMilliseconds, char& byte) {
  pollfd wait{input, POLLIN, 0};
  const int ready = poll(&wait, 1, timeoutMilliseconds);
  if (ready == 0) return 0;
  if (ready < 0) return -1;
  return read(input, &byte, 1) == 1 ? 1 : -1;
}

KeyPress DecodeSequence(int input) {
  char byte = 0;
  if (ReadByte(input, kSequenceMilliseconds, byte) != 1) return {Key::Escape};
  if (byte != '[' && byte != 'O') return {Key::Escape};
  // Parameters, then the final byte that names the key.
  do {
    if (ReadByte(input, kSequenceMilliseconds, byte) != 1) return {Key::None};
  } while (byte >= 0x20 && byte < 0x40);
  switch (byte) {
    case 'A':
    case 'D': return {Key::Up};
    case 'B':
    case 'C': return {Key::Down};
    case 'Z': return {Key::Previous};
    default: return {Key::None};
  }
}

}  // namespace

KeyPress ReadKey(int input, int timeoutMilliseconds) {
  char byte = 0;
  const int got = ReadByte(input, timeoutMilliseconds, byte);
  if (got == 0) return {Key::None};
  if (got < 0) return {Key::Closed};
  switch (byte) {
    case '\t': return {Key::Next};
    case ' ': return {Key::Space};
    case '\r':
    case '\n': return {Key::Enter};
    case kCtrlC: return {Key::Escape};
    case '\x1b': return DecodeSequence(input);
    default: break;
  }
  if (std::isalnum(static_cast<unsigned char>(byte)))
    return {Key::Letter, static_cast<char>(std::tolower(static_cast<unsigned char>(byte)))};
  return {Key::None};
}
