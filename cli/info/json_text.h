// Text in info's JSON output. File names are bytes, not always UTF-8; JSON
// is UTF-8 text, so what is not UTF-8 is shown as U+FFFD and the raw bytes
// are given beside it in hex.
#pragma once

#include <string>
#include <string_view>

// A JSON string literal of `text`, quotes included: control characters
// escaped, and each byte of a sequence that is not UTF-8 as \ufffd.
std::string JsonString(std::string_view text);

// Whether `text` is UTF-8 throughout (no overlong forms, surrogates or
// values past U+10FFFF).
bool IsUtf8(std::string_view text);

// "2f61ff": two lower-case hex digits a byte.
std::string HexBytes(std::string_view bytes);
