// The YUV to RGB555 conversion of yuv_to_rgb_tables.cpp, computed sixteen
// pixels at a time instead of read from the table: with the table (64 KB)
// larger than the first-level cache, a read per pixel costs more than the
// arithmetic. The result equals the entry of the table FillYuvToRgbTable
// builds at every index (the twins' tests check all 32768), so the twins
// that use it give the same bytes as the plain routines reading that table.
#pragma once

#include "codec/byte_tables_avx2.h"
#include "codec/vector_paths.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

namespace yuv_to_rgb_avx2 {

// Constants live in memory, where the instructions read them: built in
// registers, sixteen of them do not fit and are rebuilt in every chunk.
inline constexpr ByteTable kLumaBits = WordLanes(0xF8);
inline constexpr ByteTable kSignedTop5 = WordLanes(0xFC00);
inline constexpr int kBlueFactor = 456;  // of U
inline constexpr int kRedFactor = 361;   // of V
inline constexpr ByteTable kBlueFromU = WordLanes(kBlueFactor);
inline constexpr ByteTable kRedFromV = WordLanes(kRedFactor);
// For the chroma of four groups in each lane: U in words 0-3, V in 4-7.
inline constexpr ByteTable kBlueRedFromUv = [] {
  ByteTable table{};
  for (int word = 0; word < 16; ++word) {
    const int factor = word % 8 < 4 ? kBlueFactor : kRedFactor;
    table.bytes[2 * word] = static_cast<int8_t>(factor & 0xFF);
    table.bytes[2 * word + 1] = static_cast<int8_t>(factor >> 8);
  }
  return table;
}();
inline constexpr ByteTable kChannelMax = WordLanes(247 | 247 << 8);
inline constexpr ByteTable kRedBlueFields = WordLanes(0xF8F8);
inline constexpr ByteTable kGreenFromLuma = WordLanes(853);
// Byte weights of red and blue for pmaddubsw on (red, blue << 8) lanes.
inline constexpr ByteTable kRedBlueWhole = WordLanes(31 | 12 << 8);
inline constexpr ByteTable kRedBlueRestNegated = WordLanes((-13 & 0xFF) | (-2 & 0xFF) << 8);
inline constexpr ByteTable kFiveHundredth = WordLanes(33555);
inline constexpr ByteTable kGreenField = WordLanes(0xFFE0);
inline constexpr ByteTable kGreenMax = WordLanes(30 << 5);
inline constexpr ByteTable kOneEach = WordLanes(0x0421);

// RoundedMulDiv(8k, n, 256) for the 5-bit signed chroma k: 8kn / 256 is
// kn / 32, rounded with halves away from zero. `k1024` is k << 10, so that
// the rounding multiply, (|k| 2^10 n + 2^14) >> 15, gives |k| n / 32 rounded.
VAVIRAVE_AVX2 inline __m256i ChromaTerm(__m256i k1024, const ByteTable& n) {
  return _mm256_sign_epi16(_mm256_mulhrs_epi16(_mm256_abs_epi16(k1024), LoadByteTable(n)), k1024);
}

// Sixteen pixels from luma (bits 7-3 of each 16-bit lane; the other bits
// are ignored) and their blue and red chroma terms.
VAVIRAVE_AVX2 inline __m256i Rgb555FromTerms(__m256i luma, __m256i blueTerm, __m256i redTerm) {
  const __m256i y = _mm256_and_si256(luma, LoadByteTable(kLumaBits));
  // ClampChannel (0 to 247) of red and blue at once, as bytes: a saturating
  // pack to 0-255, the pixels' red and blue bytes paired in their lane as
  // (red, blue << 8), then a byte minimum.
  const __m256i packed = _mm256_packus_epi16(_mm256_add_epi16(y, redTerm), _mm256_add_epi16(y, blueTerm));
  const __m256i redBlue =
      _mm256_min_epu8(_mm256_unpacklo_epi8(packed, _mm256_bsrli_epi128(packed, 8)), LoadByteTable(kChannelMax));
  // Green: (1706 Y - 509 R - 194 B) / 1000, clamped and cut to five bits,
  // is min(max(N, 0) / 8000, 30) with N the numerator; N needs 32 bits, N / 16
  // does not, and q / 500 for q up to 26443 is (q * 33555) >> 24 exactly.
  // With Y = 8y and 509 R + 194 B = 16 (31 R + 12 B) + 13 R + 2 B,
  // floor(N / 16) = 853 y - (31 R + 12 B) + floor(-(13 R + 2 B) / 16), every
  // term in 16 bits; each bracket is one multiply-add of the byte pair
  // (red, blue) a lane holds, the second with negated weights. Both
  // brackets together are never negative, so that a saturating subtraction
  // from 853 y also gives max(floor(N / 16), 0).
  const __m256i whole = _mm256_maddubs_epi16(redBlue, LoadByteTable(kRedBlueWhole));
  const __m256i rest = _mm256_srai_epi16(_mm256_maddubs_epi16(redBlue, LoadByteTable(kRedBlueRestNegated)), 4);
  const __m256i luma853 = _mm256_mullo_epi16(_mm256_srli_epi16(y, 3), LoadByteTable(kGreenFromLuma));
  const __m256i sixteenths = _mm256_subs_epu16(luma853, _mm256_sub_epi16(whole, rest));
  // (q * 33555) >> 24 lands in the green field as (q * 33555) >> 19, its low five bits cleared.
  const __m256i green = _mm256_min_epi16(
      _mm256_and_si256(_mm256_srli_epi16(_mm256_mulhi_epu16(sixteenths, LoadByteTableFromMemory(kFiveHundredth)), 3),
                       LoadByteTableFromMemory(kGreenField)),
      LoadByteTableFromMemory(kGreenMax));
  // Red bits 7-3 to bits 14-10 and blue bits 7-3 (bits 15-11 of the pair)
  // to bits 4-0. FiveBits adds 1 to each channel; no channel exceeds 30
  // before it, so the adds do not carry.
  const __m256i fields = _mm256_and_si256(redBlue, LoadByteTable(kRedBlueFields));
  const __m256i channels =
      _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(fields, 7), green), _mm256_srli_epi16(fields, 11));
  return _mm256_add_epi16(channels, LoadByteTableFromMemory(kOneEach));
}

// A chroma sample's signed top five bits times 1024, from the two's
// complement sample in the high byte of each lane (only its bits 7-3, lane
// bits 15-11, are read).
VAVIRAVE_AVX2 inline __m256i SignedTop5(__m256i top) {
  return _mm256_and_si256(_mm256_srai_epi16(top, 1), LoadByteTable(kSignedTop5));
}

// Sixteen pixels: the table's entries for luma bits 7-3 of each 16-bit lane
// of `luma` (its other bits are ignored) and chroma `u` and `v`, the bits
// 7-3 of the two's-complement samples in bits 15-11 of their lanes (the
// bits below are ignored).
VAVIRAVE_AVX2 inline __m256i Rgb555(__m256i luma, __m256i uTop, __m256i vTop) {
  return Rgb555FromTerms(luma, ChromaTerm(SignedTop5(uTop), kBlueFromU), ChromaTerm(SignedTop5(vTop), kRedFromV));
}

}  // namespace yuv_to_rgb_avx2

#endif  // VAVIRAVE_AVX2_TWINS
