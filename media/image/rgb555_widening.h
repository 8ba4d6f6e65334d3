// A 5-bit channel widened to 8 bits by repeating its top bits, and the plain
// loop that widens a row of 5-5-5 pixels with it: the row routine of
// widen_rows.h and the tail its vector twin leaves.
#pragma once

#include <cstdint>

#include "media/common/little_endian.h"

constexpr uint8_t Widen5(uint32_t fiveBits) { return static_cast<uint8_t>((fiveBits << 3 | fiveBits >> 2) & 0xFF); }

// `width` pixels of `in` to `width` x 3 bytes of `out`, blue first or red first.
template <bool kBlueFirst>
inline void WidenRgb555Row(const uint8_t* in, uint8_t* out, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, out += 3) {
    const uint16_t p = LoadLe16(in + 2 * x);
    const uint8_t blue = Widen5(p & 0x1Fu);
    const uint8_t red = Widen5(p >> 10 & 0x1Fu);
    out[0] = kBlueFirst ? blue : red;
    out[1] = Widen5(p >> 5 & 0x1Fu);
    out[2] = kBlueFirst ? red : blue;
  }
}
