// The four pixels of a stored Truncated or Packed group, as the decoders
// and the board uploads read them: the layouts of the two variants, stated
// once, byte by byte.
#pragma once

#include <cstdint>

#include "codec/zyuv_formats.h"

// For each pixel, left to right: its luma, its chroma nibble (U bits then
// V bits, most significant first) and the nibble a Packed group stores
// beside them, which means nothing (0 for Truncated).
struct GroupPixels {
  uint8_t luma[kPixelsPerGroup];
  uint8_t chromaNibble[kPixelsPerGroup];
  uint8_t spareNibble[kPixelsPerGroup];
};

namespace group_pixels {

constexpr unsigned Bit(uint8_t byte, unsigned bit) { return byte >> bit & 1u; }
constexpr uint8_t High(uint8_t byte) { return static_cast<uint8_t>(byte >> 4); }
constexpr uint8_t Low(uint8_t byte) { return static_cast<uint8_t>(byte & 15u); }
// Four bits, most significant first.
constexpr uint8_t Nibble(unsigned b3, unsigned b2, unsigned b1, unsigned b0) {
  return static_cast<uint8_t>(b3 << 3 | b2 << 2 | b1 << 1 | b0);
}
// Truncated codes keep luma bits 7-3 in their low five bits.
constexpr uint8_t TruncatedLuma(uint8_t code) { return static_cast<uint8_t>((code & 0x1Fu) << 3); }
constexpr uint8_t Byte(uint8_t high, uint8_t low) { return static_cast<uint8_t>(high << 4 | low); }

}  // namespace group_pixels

// Bytes s0 to s3. Pixel 3 would carry U and V bits 1-0, which this variant
// does not keep.
constexpr GroupPixels TruncatedGroupPixels(const uint8_t* s) {
  using namespace group_pixels;
  return {{TruncatedLuma(s[1]), TruncatedLuma(s[0]), TruncatedLuma(s[3]), TruncatedLuma(s[2])},
          {Nibble(Bit(s[1], 7), Bit(s[1], 6), Bit(s[0], 7), Bit(s[0], 6)),
           Nibble(Bit(s[1], 5), Bit(s[3], 7), Bit(s[0], 5), Bit(s[2], 7)),
           Nibble(Bit(s[3], 6), Bit(s[3], 5), Bit(s[2], 6), Bit(s[2], 5)), 0},
          {0, 0, 0, 0}};
}

// Bytes s0 to s5: three little-endian words whose nibbles are regrouped.
constexpr GroupPixels PackedGroupPixels(const uint8_t* s) {
  using namespace group_pixels;
  return {{Byte(Low(s[1]), High(s[0])), s[3], Byte(Low(s[2]), High(s[5])), s[4]},
          {High(s[1]), Low(s[0]), High(s[2]), Low(s[5])},
          {Low(s[1]), High(s[1]), Low(s[2]), High(s[5])}};
}
