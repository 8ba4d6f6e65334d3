// The YUV to RGB555 conversion of yuv_to_rgb_tables.cpp, computed sixteen
// pixels at a time in WebAssembly's 128-bit lanes instead of read from the
// table: as WebAssembly, a table read per pixel costs more than the
// arithmetic (measured). The result equals the entry of the table
// FillYuvToRgbTable builds at every index (the twins' tests check all
// 32768), so the twins that use it give the same bytes as the plain
// routines reading that table.
#pragma once

#include "codec/vector_paths.h"

#ifdef VAVIRAVE_WASM_TWINS

#include <wasm_simd128.h>

namespace yuv_to_rgb_wasm {

inline constexpr int16_t kBlueFactor = 456;  // of U
inline constexpr int16_t kRedFactor = 361;   // of V

inline v128_t Bytes(uint8_t value) { return wasm_i8x16_splat(static_cast<int8_t>(value)); }
inline v128_t Lanes16(int16_t value) { return wasm_i16x8_splat(value); }

// `value`, read back from memory, so that neither the compiler nor the
// engine takes it for a constant. Chromium's engine builds every vector
// constant it can see from immediates at each use inside the loop, several
// instructions a time; a vector it has to read stays in a register or on
// the stack instead (measured in Chromium: a tenth of the Compressed
// twin's time). The twins read their constants this way once per frame.
inline v128_t Unfolded(v128_t value) {
  volatile v128_t slot = value;
  return slot;
}

// The conversion's constants.
struct Constants {
  v128_t top5 = Unfolded(Bytes(0xF8));
  v128_t low5 = Unfolded(Bytes(0x1F));
  v128_t channelTop = Unfolded(Bytes(247));
  // Unpacking with a zero the compiler cannot see keeps the engine's one
  // unpack instruction; with a known zero the compiler widens by its own
  // shuffles, which the engine builds from immediates.
  v128_t zero = Unfolded(wasm_i8x16_splat(0));
  v128_t termRounding = Unfolded(Lanes16(16));
  // Blue's factor in lanes 0-3, red's in 4-7.
  v128_t factors = Unfolded(wasm_i16x8_make(kBlueFactor, kBlueFactor, kBlueFactor, kBlueFactor, kRedFactor, kRedFactor,
                                            kRedFactor, kRedFactor));
  v128_t red31 = Unfolded(Lanes16(31));
  v128_t blue12 = Unfolded(Lanes16(12));
  v128_t redRest = Unfolded(Lanes16(-13));
  v128_t blueRest = Unfolded(Lanes16(-2));
  v128_t luma853 = Unfolded(Lanes16(853));
  v128_t by500 = Unfolded(Lanes16(static_cast<int16_t>(33555)));
  v128_t greenTop = Unfolded(Lanes16(30));
  v128_t fiveBitsOnes = Unfolded(Lanes16(0x0421));
};

// Pixels 0-7 and 8-15.
struct Pixels {
  v128_t first;
  v128_t second;
};

// A chroma term per pixel as two bytes, one of them 0: the term where it is
// positive, its magnitude where it is negative. So split, a term is added
// to a byte with saturating byte operations, which clamp at 0 on the way.
struct TermBytes {
  v128_t up;
  v128_t down;
};

// RoundedMulDiv(8k, n, 256), kn / 32 rounded with halves away from zero,
// for the signed top five bits k of the two's-complement chroma bytes 0-7
// of `chroma`, lane i's by lane i of `n`: the terms' up parts in bytes 0-7,
// their down parts in bytes 8-15.
inline v128_t TermParts(v128_t chroma, v128_t n, const Constants& c) {
  // Each byte doubled into a 16-bit lane: its high byte's top five bits,
  // shifted down with the sign, are k.
  const v128_t k =
      wasm_i16x8_shr(wasm_i8x16_shuffle(chroma, chroma, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7), 11);
  // |kn| < 2^15; adding 16 (15 below 0) before dropping five bits rounds
  // halves away from zero.
  const v128_t kn = wasm_i16x8_mul(k, n);
  const v128_t term = wasm_i16x8_shr(wasm_i16x8_add(wasm_i16x8_add(kn, c.termRounding), wasm_i16x8_shr(kn, 15)), 5);
  return wasm_u8x16_narrow_i16x8(term, wasm_i16x8_neg(term));
}

// ClampChannel(y + term), 0 to 247, for sixteen pixels.
inline v128_t Channel(v128_t y, TermBytes term, const Constants& c) {
  return wasm_u8x16_min(wasm_u8x16_sub_sat(wasm_u8x16_add_sat(y, term.up), term.down), c.channelTop);
}

// Green's five bits less one for eight pixels, from Y bits 7-3 (y5) and
// the clamped red and blue, in 16-bit lanes. Green, (1706 Y - 509 R - 194
// B) / 1000 clamped and cut to five bits, is min(max(N, 0) / 8000, 30) with
// N the numerator. N needs 32 bits, N / 16 does not: with Y = 8 y5 and 509
// R + 194 B = 16 (31 R + 12 B) + 13 R + 2 B, floor(N / 16) = 853 y5 - (31 R
// + 12 B) + floor(-(13 R + 2 B) / 16). Both brackets together are never
// negative, so a saturating subtraction from 853 y5 gives max(floor(N /
// 16), 0) = q, and q / 500 for q up to 26443 is (q * 33555) >> 24 exactly.
inline v128_t Green(v128_t y5, v128_t red, v128_t blue, const Constants& c) {
  const v128_t whole = wasm_i16x8_add(wasm_i16x8_mul(red, c.red31), wasm_i16x8_mul(blue, c.blue12));
  const v128_t rest =
      wasm_i16x8_shr(wasm_i16x8_add(wasm_i16x8_mul(red, c.redRest), wasm_i16x8_mul(blue, c.blueRest)), 4);
  const v128_t q = wasm_u16x8_sub_sat(wasm_i16x8_mul(y5, c.luma853), wasm_i16x8_sub(whole, rest));
  return wasm_i16x8_min(wasm_u16x8_narrow_i32x4(wasm_u32x4_shr(wasm_u32x4_extmul_low_u16x8(q, c.by500), 24),
                                                wasm_u32x4_shr(wasm_u32x4_extmul_high_u16x8(q, c.by500), 24)),
                        c.greenTop);
}

// Sixteen pixels: the table's entries for luma bits 7-3 of each byte of
// `luma` (the other bits are ignored) and each pixel's blue and red terms.
inline Pixels Rgb555(v128_t luma, TermBytes blueTerm, TermBytes redTerm, const Constants& c) {
  const v128_t y = wasm_v128_and(luma, c.top5);
  const v128_t red = Channel(y, redTerm, c);
  const v128_t blue = Channel(y, blueTerm, c);
  // Green in 16-bit lanes: pixels 0-7, then 8-15.
  const auto low = [&](v128_t bytes) {
    return wasm_i8x16_shuffle(bytes, c.zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  };
  const auto high = [&](v128_t bytes) {
    return wasm_i8x16_shuffle(bytes, c.zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
  };
  const v128_t firstGreen = Green(wasm_u16x8_shr(low(y), 3), low(red), low(blue), c);
  const v128_t secondGreen = Green(wasm_u16x8_shr(high(y), 3), high(red), high(blue), c);
  // Blue bits 7-3 in bits 4-0 of a pixel, red's in bits 14-10: as bytes,
  // blue / 8 below and (red & 0xF8) / 2 above (an exact average with 0).
  const v128_t blueField = wasm_v128_and(wasm_u16x8_shr(blue, 3), c.low5);
  const v128_t redField = wasm_u8x16_avgr(wasm_v128_and(red, c.top5), wasm_i8x16_splat(0));
  const v128_t firstRedBlue =
      wasm_i8x16_shuffle(blueField, redField, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  const v128_t secondRedBlue =
      wasm_i8x16_shuffle(blueField, redField, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
  // FiveBits adds 1 to each channel; none exceeds 30 before it, so the one
  // add does not carry between the fields.
  return {wasm_i16x8_add(wasm_v128_or(firstRedBlue, wasm_i16x8_shl(firstGreen, 5)), c.fiveBitsOnes),
          wasm_i16x8_add(wasm_v128_or(secondRedBlue, wasm_i16x8_shl(secondGreen, 5)), c.fiveBitsOnes)};
}

// Eight pixels, each with its own chroma: the table's entries for luma bits
// 7-3 of each 16-bit lane of `luma` and the two's-complement chroma bytes in
// the low bytes of `u` and `v` (only their bits 7-3 are read).
inline v128_t Rgb555(v128_t luma, v128_t u, v128_t v) {
  const Constants c;
  const auto lowBytes = [](v128_t lanes) {
    return wasm_i8x16_shuffle(lanes, lanes, 0, 2, 4, 6, 8, 10, 12, 14, 0, 2, 4, 6, 8, 10, 12, 14);
  };
  const auto term = [](v128_t parts) { return TermBytes{parts, wasm_i64x2_shuffle(parts, parts, 1, 0)}; };
  return Rgb555(lowBytes(luma), term(TermParts(lowBytes(u), Lanes16(kBlueFactor), c)),
                term(TermParts(lowBytes(v), Lanes16(kRedFactor), c)), c)
      .first;
}

}  // namespace yuv_to_rgb_wasm

#endif  // VAVIRAVE_WASM_TWINS
