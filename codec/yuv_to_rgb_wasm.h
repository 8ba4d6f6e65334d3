// The YUV to RGB555 conversion of yuv_to_rgb_tables.cpp, computed eight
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

// k << 10 for the signed top five bits k of two's-complement chroma bytes
// in the low byte of each lane (the high byte is ignored).
inline v128_t SignedTop5(v128_t bytes) {
  return wasm_v128_and(wasm_i16x8_shr(wasm_i16x8_shl(bytes, 8), 1), wasm_i16x8_splat(static_cast<int16_t>(0xFC00)));
}

// RoundedMulDiv(8k, n, 256), kn / 32 rounded with halves away from zero,
// from k1024 = k << 10: the rounding multiply (|k| 2^10 n + 2^14) >> 15
// gives |k| n / 32 rounded, then the sign goes back on.
// `n` holds each lane's factor.
inline v128_t ChromaTerm(v128_t k1024, v128_t n) {
  const v128_t magnitude = wasm_i16x8_q15mulr_sat(wasm_i16x8_abs(k1024), n);
  const v128_t sign = wasm_i16x8_shr(k1024, 15);
  return wasm_i16x8_sub(wasm_v128_xor(magnitude, sign), sign);
}

// Eight pixels from luma (bits 7-3 of each 16-bit lane; the other bits are
// ignored) and their blue and red chroma terms.
inline v128_t Rgb555FromTerms(v128_t luma, v128_t blueTerm, v128_t redTerm) {
  const v128_t y = wasm_v128_and(luma, wasm_i16x8_splat(0xF8));
  // ClampChannel: 0 to 247.
  const v128_t zero = wasm_i16x8_splat(0);
  const v128_t top = wasm_i16x8_splat(247);
  const v128_t red = wasm_i16x8_min(wasm_i16x8_max(wasm_i16x8_add(y, redTerm), zero), top);
  const v128_t blue = wasm_i16x8_min(wasm_i16x8_max(wasm_i16x8_add(y, blueTerm), zero), top);
  // Green: (1706 Y - 509 R - 194 B) / 1000, clamped and cut to five bits,
  // is min(max(N, 0) / 8000, 30) with N the numerator. N needs 32 bits,
  // N / 16 does not: with Y = 8y and 509 R + 194 B = 16 (31 R + 12 B) +
  // 13 R + 2 B, floor(N / 16) = 853 y - (31 R + 12 B) + floor(-(13 R + 2 B)
  // / 16). Both brackets together are never negative, so a saturating
  // subtraction from 853 y gives max(floor(N / 16), 0) = q, and q / 500
  // for q up to 26443 is (q * 33555) >> 24 exactly.
  const v128_t whole =
      wasm_i16x8_add(wasm_i16x8_mul(red, wasm_i16x8_splat(31)), wasm_i16x8_mul(blue, wasm_i16x8_splat(12)));
  const v128_t rest = wasm_i16x8_shr(
      wasm_i16x8_add(wasm_i16x8_mul(red, wasm_i16x8_splat(-13)), wasm_i16x8_mul(blue, wasm_i16x8_splat(-2))), 4);
  const v128_t luma853 = wasm_i16x8_mul(wasm_u16x8_shr(y, 3), wasm_i16x8_splat(853));
  const v128_t q = wasm_u16x8_sub_sat(luma853, wasm_i16x8_sub(whole, rest));
  const v128_t by500 = wasm_i16x8_splat(static_cast<int16_t>(33555));
  const v128_t green =
      wasm_i16x8_min(wasm_u16x8_narrow_i32x4(wasm_u32x4_shr(wasm_u32x4_extmul_low_u16x8(q, by500), 24),
                                             wasm_u32x4_shr(wasm_u32x4_extmul_high_u16x8(q, by500), 24)),
                     wasm_i16x8_splat(30));
  // FiveBits adds 1 to each channel; none exceeds 30 before it, so the one
  // add does not carry between the fields.
  const v128_t channels = wasm_v128_or(
      wasm_v128_or(wasm_i16x8_shl(wasm_v128_and(red, wasm_i16x8_splat(0xF8)), 7), wasm_i16x8_shl(green, 5)),
      wasm_u16x8_shr(blue, 3));
  return wasm_i16x8_add(channels, wasm_i16x8_splat(0x0421));
}

// Eight pixels: the table's entries for luma bits 7-3 of each lane of
// `luma` and the two's-complement chroma bytes in the low bytes of `u` and
// `v` (only their bits 7-3 are read).
inline v128_t Rgb555(v128_t luma, v128_t u, v128_t v) {
  return Rgb555FromTerms(luma, ChromaTerm(SignedTop5(u), wasm_i16x8_splat(kBlueFactor)),
                         ChromaTerm(SignedTop5(v), wasm_i16x8_splat(kRedFactor)));
}

}  // namespace yuv_to_rgb_wasm

#endif  // VAVIRAVE_WASM_TWINS
