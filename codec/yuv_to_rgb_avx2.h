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
inline constexpr ByteTable kChannelMax = WordLanes(247);
inline constexpr ByteTable kGreenFromLumaRed = WordLanes(1706, -509);
inline constexpr ByteTable kGreenFromBlue = WordLanes(-97);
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

// ClampChannel: 0 to 247.
VAVIRAVE_AVX2 inline __m256i Clamp(__m256i value) {
  return _mm256_min_epi16(_mm256_max_epi16(value, _mm256_setzero_si256()), LoadByteTable(kChannelMax));
}

// Sixteen pixels from luma (bits 7-3 of each 16-bit lane; the other bits
// are ignored) and their blue and red chroma terms.
VAVIRAVE_AVX2 inline __m256i Rgb555FromTerms(__m256i luma, __m256i blueTerm, __m256i redTerm) {
  const __m256i y = _mm256_and_si256(luma, LoadByteTable(kLumaBits));
  const __m256i blue = Clamp(_mm256_add_epi16(y, blueTerm));
  const __m256i red = Clamp(_mm256_add_epi16(y, redTerm));
  // Green: (1706 Y - 509 R - 194 B) / 1000, clamped and cut to five bits,
  // is min(max(N, 0) / 8000, 30) with N the numerator; N needs 32 bits, N / 16
  // does not, and q / 500 for q up to 26443 is (q * 33555) >> 24 exactly.
  const __m256i yr = LoadByteTable(kGreenFromLumaRed);
  const __m256i bb = LoadByteTable(kGreenFromBlue);
  const __m256i low = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(y, red), yr),
                                       _mm256_madd_epi16(_mm256_unpacklo_epi16(blue, blue), bb));
  const __m256i high = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(y, red), yr),
                                        _mm256_madd_epi16(_mm256_unpackhi_epi16(blue, blue), bb));
  // Unpacking and packing within 128-bit lanes undo each other: pixels stay in order.
  const __m256i sixteenths = _mm256_max_epi16(
      _mm256_packs_epi32(_mm256_srai_epi32(low, 4), _mm256_srai_epi32(high, 4)), _mm256_setzero_si256());
  // (q * 33555) >> 24 lands in the green field as (q * 33555) >> 19, its low five bits cleared.
  const __m256i green = _mm256_min_epi16(
      _mm256_and_si256(_mm256_srli_epi16(_mm256_mulhi_epu16(sixteenths, LoadByteTable(kFiveHundredth)), 3),
                       LoadByteTable(kGreenField)),
      LoadByteTable(kGreenMax));
  // FiveBits adds 1 to each channel; no channel exceeds 30 before it, so the adds do not carry.
  const __m256i channels = _mm256_or_si256(
      _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(red, LoadByteTable(kLumaBits)), 7), green),
      _mm256_srli_epi16(blue, 3));
  return _mm256_add_epi16(channels, LoadByteTable(kOneEach));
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
