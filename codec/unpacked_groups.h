// The four pixels of a stored Truncated or Packed group as unpacked words,
// the layouts of the two variants stated once: the frame decoders store
// these words, and the board takes them with the chroma nibble moved down.
#pragma once

#include <cstdint>

#include "base/byte_order.h"
#include "codec/zyuv_formats.h"

// Per pixel, left to right: the chroma nibble (U bits then V bits, most
// significant first) in bits 15-12; bits 11-8 as the group stores them (0
// for Truncated, a nibble that means nothing for Packed); luma in bits 7-0.
struct UnpackedGroup {
  uint16_t words[kPixelsPerGroup];
};

namespace unpacked_groups {

constexpr unsigned Bit(uint8_t byte, unsigned bit) { return byte >> bit & 1u; }
// Four bits, most significant first.
constexpr unsigned Nibble(unsigned b3, unsigned b2, unsigned b1, unsigned b0) {
  return b3 << 3 | b2 << 2 | b1 << 1 | b0;
}
// Truncated codes keep luma bits 7-3 in their low five bits.
constexpr unsigned TruncatedLuma(uint8_t code) { return (code & 0x1Fu) << 3; }
constexpr uint16_t Word(unsigned chromaNibble, unsigned luma) {
  return static_cast<uint16_t>(chromaNibble << 12 | luma);
}

}  // namespace unpacked_groups

// Bytes s0 to s3. Pixel 3 would carry U and V bits 1-0, which this variant
// does not keep.
constexpr UnpackedGroup UnpackTruncatedGroup(const uint8_t* s) {
  using namespace unpacked_groups;
  return {{Word(Nibble(Bit(s[1], 7), Bit(s[1], 6), Bit(s[0], 7), Bit(s[0], 6)), TruncatedLuma(s[1])),
           Word(Nibble(Bit(s[1], 5), Bit(s[3], 7), Bit(s[0], 5), Bit(s[2], 7)), TruncatedLuma(s[0])),
           Word(Nibble(Bit(s[3], 6), Bit(s[3], 5), Bit(s[2], 6), Bit(s[2], 5)), TruncatedLuma(s[3])),
           Word(0, TruncatedLuma(s[2]))}};
}

// Bytes s0 to s5: three little-endian words whose nibbles are regrouped.
inline UnpackedGroup UnpackPackedGroup(const uint8_t* s) {
  const unsigned w0 = LoadLe16(s);
  const unsigned w1 = LoadLe16(s + 2);
  const unsigned w2 = LoadLe16(s + 4);
  return {{static_cast<uint16_t>((w0 & 0xFF00u) | (w0 >> 4 & 0x00FFu)),
           static_cast<uint16_t>((w0 << 12 & 0xF000u) | (w0 >> 4 & 0x0F00u) | w1 >> 8),
           static_cast<uint16_t>((w1 << 8 & 0xFF00u) | (w1 << 4 & 0x00F0u) | w2 >> 12),
           static_cast<uint16_t>((w2 << 4 & 0xF000u) | (w2 >> 4 & 0x0F00u) | (w2 & 0x00FFu))}};
}
