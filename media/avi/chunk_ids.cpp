/*
 * Decodes ids whose first character is the lowest byte, as a little-endian load leaves them.
 */
#include "media/avi/chunk_ids.h"

namespace {

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string FourCCText(uint32_t fourcc) {
  std::string text(4, '?');
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<char>(fourcc >> (8 * i));
    if (c >= 0x20 && c <= 0x7E) text[static_cast<size_t>(i)] = c;
  }
  return text;
}

std::string QuotedFourCC(uint32_t fourcc) {
  std::string text(1, '\'');
  text += FourCCText(fourcc);
  text += '\'';
  return text;
}

// The first two characters are hexadecimal digits, high one first: "1Fdb" gives 1 * 16 + 15 = 31.
// One bad digit makes the result -1.
int StreamOfChunk(uint32_t id) {
  const int high = HexDigit(static_cast<uint8_t>(id));
  const int low = HexDigit(static_cast<uint8_t>(id >> 8));
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}
