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
inline constexpr ByteTable kSignedTop5 = WordLanes(0xF800);
inline constexpr ByteTable kBothBytes = WordLanes(0x0101);
inline constexpr int kBlueFactor = 456;  // of U
inline constexpr int kRedFactor = 361;   // of V
// The rounding of ChromaTerms for a factor n: d with d n / 2^16 in [1/2, 17/32).
constexpr int HalfFor(int n) { return (32768 + n - 1) / n; }
static_assert(HalfFor(kBlueFactor) * kBlueFactor < 34816 && HalfFor(kRedFactor) * kRedFactor < 34816);
inline constexpr ByteTable kBlueFromU = WordLanes(kBlueFactor);
inline constexpr ByteTable kRedFromV = WordLanes(kRedFactor);
inline constexpr ByteTable kBlueHalf = WordLanes(HalfFor(kBlueFactor));
inline constexpr ByteTable kRedHalf = WordLanes(HalfFor(kRedFactor));
// For the chroma of four groups in each lane: U in words 0-3, V in 4-7.
constexpr ByteTable UvWords(int u, int v) {
  ByteTable table{};
  for (int word = 0; word < 16; ++word) {
    const auto value = static_cast<uint16_t>(word % 8 < 4 ? u : v);
    table.bytes[2 * word] = static_cast<int8_t>(value & 0xFF);
    table.bytes[2 * word + 1] = static_cast<int8_t>(value >> 8);
  }
  return table;
}
inline constexpr ByteTable kBlueRedFromUv = UvWords(kBlueFactor, kRedFactor);
inline constexpr ByteTable kBlueRedHalves = UvWords(HalfFor(kBlueFactor), HalfFor(kRedFactor));
inline constexpr ByteTable kChannelMax = WordLanes(247 | 247 << 8);
inline constexpr ByteTable kRedBlueFields = WordLanes(0xF8F8);
// 853 y from the luma 8y in both bytes of a lane, 2056 y: 2056 * 27190 / 2^16
// is 853.009, whose excess stays below 1 up to y = 31.
inline constexpr ByteTable kGreenFromLumaPair = WordLanes(27190);
// Byte weights of red and blue for pmaddubsw on (red, blue << 8) lanes.
inline constexpr ByteTable kRedBlueWhole = WordLanes(31 | 12 << 8);
inline constexpr ByteTable kRedBlueRestNegated = WordLanes((-13 & 0xFF) | (-2 & 0xFF) << 8);
inline constexpr ByteTable kFiveHundredth = WordLanes(33555);
inline constexpr ByteTable kGreenField = WordLanes(0xFFE0);
inline constexpr ByteTable kGreenMax = WordLanes(30 << 5);
// FiveBits' 1 in each field, and the green maximum (see Rgb555FromTerms).
inline constexpr ByteTable kOneEachAndGreenMax = WordLanes(0x0421 + (30 << 5));

// The chroma terms of 16 lanes as magnitudes, each below 256 in its lane:
// `positive` where the term is above 0, `negative` where below, 0 elsewhere.
// Kept apart, they clamp Y + term with one saturating byte operation each.
struct ChromaTerms {
  __m256i positive;
  __m256i negative;
};

// RoundedMulDiv(8k, n, 256) for the 5-bit signed chroma k, whose bits are
// bits 15-11 of each lane of `tops` (the bits below are ignored): 8kn / 256
// is kn / 32, rounded with halves away from zero. With |k| 2^11 + d, where
// d n / 2^16 is in [1/2, 17/32) (`halves` holds d), the high multiply gives
// floor(|k| n / 32 + d n / 2^16), that rounding, as |k| n / 32 is a whole
// number of 32nds. k = -16 gives 0x8000 from the absolute value, still |k| 2^11.
VAVIRAVE_AVX2 inline ChromaTerms ChromaTermsOfTops(__m256i tops, const ByteTable& n, const ByteTable& halves) {
  const __m256i k2048 = _mm256_and_si256(tops, LoadByteTable(kSignedTop5));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i positive = _mm256_or_si256(_mm256_max_epi16(k2048, zero), LoadByteTable(halves));
  const __m256i negative = _mm256_or_si256(_mm256_abs_epi16(_mm256_min_epi16(k2048, zero)), LoadByteTable(halves));
  return {_mm256_mulhi_epu16(positive, LoadByteTable(n)), _mm256_mulhi_epu16(negative, LoadByteTable(n))};
}

// The luma of 16 pixels, bits 7-3 of each lane's low byte (the other bits
// are ignored), in both bytes of its lane with bits 2-0 clear.
VAVIRAVE_AVX2 inline __m256i LumaPairs(__m256i luma) {
  return _mm256_mullo_epi16(_mm256_and_si256(luma, LoadByteTable(kLumaBits)), LoadByteTable(kBothBytes));
}

// Sixteen pixels from their luma pairs (LumaPairs) and their chroma terms
// as (red, blue << 8) byte pairs, one of each pair's two terms 0.
VAVIRAVE_AVX2 inline __m256i Rgb555FromTerms(__m256i lumaPairs, __m256i positive, __m256i negative) {
  // ClampChannel (0 to 247) of red and blue at once, as bytes: a term is
  // added or subtracted with saturation to 0-255, then a byte minimum.
  const __m256i redBlue =
      _mm256_min_epu8(_mm256_subs_epu8(_mm256_adds_epu8(lumaPairs, positive), negative), LoadByteTable(kChannelMax));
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
  const __m256i luma853 = _mm256_mulhi_epu16(lumaPairs, LoadByteTable(kGreenFromLumaPair));
  const __m256i sixteenths = _mm256_subs_epu16(luma853, _mm256_sub_epi16(whole, rest));
  // (q * 33555) >> 24 lands in the green field as (q * 33555) >> 19, its
  // low five bits cleared. Its minimum with 30 << 5, g, is taken as
  // (30 << 5) - subs(30 << 5, g), the constant added with red and blue:
  // the subtraction that joins green to them is then the only step after g.
  const __m256i greenBelowMax = _mm256_subs_epu16(
      LoadByteTableFromMemory(kGreenMax),
      _mm256_and_si256(_mm256_srli_epi16(_mm256_mulhi_epu16(sixteenths, LoadByteTableFromMemory(kFiveHundredth)), 3),
                       LoadByteTableFromMemory(kGreenField)));
  // Red bits 7-3 to bits 14-10 and blue bits 7-3 (bits 15-11 of the pair)
  // to bits 4-0. FiveBits adds 1 to each channel; no channel exceeds 30
  // before it, so the adds do not carry.
  const __m256i fields = _mm256_and_si256(redBlue, LoadByteTable(kRedBlueFields));
  const __m256i redBlueBits =
      _mm256_add_epi16(_mm256_or_si256(_mm256_slli_epi16(fields, 7), _mm256_srli_epi16(fields, 11)),
                       LoadByteTableFromMemory(kOneEachAndGreenMax));
  return _mm256_sub_epi16(redBlueBits, greenBelowMax);
}

// Sixteen pixels: the table's entries for luma bits 7-3 of each 16-bit lane
// of `luma` (its other bits are ignored) and chroma `u` and `v`, the bits
// 7-3 of the two's-complement samples in bits 15-11 of their lanes (the
// bits below are ignored).
VAVIRAVE_AVX2 inline __m256i Rgb555(__m256i luma, __m256i uTop, __m256i vTop) {
  const ChromaTerms blue = ChromaTermsOfTops(uTop, kBlueFromU, kBlueHalf);
  const ChromaTerms red = ChromaTermsOfTops(vTop, kRedFromV, kRedHalf);
  return Rgb555FromTerms(LumaPairs(luma), _mm256_or_si256(red.positive, _mm256_slli_epi16(blue.positive, 8)),
                         _mm256_or_si256(red.negative, _mm256_slli_epi16(blue.negative, 8)));
}

}  // namespace yuv_to_rgb_avx2

#endif  // VAVIRAVE_AVX2_TWINS
