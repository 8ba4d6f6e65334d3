// The samples of one strip (sixteen groups) of one row, converted from
// 24-bit, 5-5-5 or 8-bit input as the Compressed encoder's plain fetch gives
// them, written in the layout of compressed_quantise_avx2.h.
//
// For 24-bit and 5-5-5 input the groups travel as eight vectors: lane 0 of
// vector k holds group kLowGroup[k], lane 1 the group four further on, each
// pixel as a 32-bit weighted sum. With that order two packs put the luma of
// groups 0 to 7 in order in one vector, with no shuffle across lanes.
#pragma once

#include "codec/vector_paths.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "codec/byte_tables_avx2.h"
#include "codec/colour_weights.h"
#include "codec/compressed_quantise_avx2.h"
#include "codec/rgb_to_yuv_inline.h"

namespace compressed_avx2 {

inline constexpr unsigned kLowGroup[8] = {0, 1, 2, 3, 8, 9, 10, 11};
inline constexpr unsigned kHighGroupAfter = 4;

// Per pixel, 32 bits each, its weighted sum 299 R + 587 G + 114 B; and
// pixel 0's red and blue of each group as 16-bit words (red first), half h
// holding those of vectors 4h to 4h + 3 in its lanes' 32-bit words 0 to 3.
struct StripSums {
  __m256i luma[8];
  __m256i firstRedBlue[2];
};

// Word pair (first, second) from the 32-bit word 0 of each of four vectors.
VAVIRAVE_AVX2 inline __m256i FirstWords(const __m256i* four) {
  return _mm256_unpacklo_epi64(_mm256_unpacklo_epi32(four[0], four[1]), _mm256_unpacklo_epi32(four[2], four[3]));
}

// floor(x / d) as (x * m) >> (16 + s) on 16-bit lanes, checked for every x
// the conversion can meet.
constexpr bool DividesExactly(unsigned d, unsigned m, unsigned s, unsigned largest) {
  for (unsigned x = 0; x <= largest; ++x) {
    if ((x * m) >> (16 + s) != x / d) return false;
  }
  return true;
}

// Luma: the weighted sum (at most 255 x the scale) over 8, then over the
// scale's other factor.
inline constexpr unsigned kLumaEighthsMax = 255 * kCompressedLuma.scale / 8;
inline constexpr unsigned kScaleOver8 = kCompressedLuma.scale / 8;
static_assert(kScaleOver8 * 8 == kCompressedLuma.scale);
inline constexpr unsigned kOverScale = 33555, kOverScaleShift = 6;
static_assert(DividesExactly(kScaleOver8, kOverScale, kOverScaleShift, kLumaEighthsMax));
// Colour differences: 127 x |component - Y| over 226 (U) and 179 (V).
inline constexpr unsigned kChromaProductMax = kCompressedChroma.halfRange * 255;
inline constexpr unsigned kOverBlueRange = 37118, kOverRedRange = 46864, kChromaShift = 7;
static_assert(DividesExactly(kCompressedChroma.blueRange, kOverBlueRange, kChromaShift, kChromaProductMax));
static_assert(DividesExactly(kCompressedChroma.redRange, kOverRedRange, kChromaShift, kChromaProductMax));

VAVIRAVE_AVX2 inline __m256i WordPairs(unsigned low, unsigned high) {
  return _mm256_set1_epi32(static_cast<int>(low | high << 16));
}

// Word w of each lane: byte 4 (w / 2) of the lane, pixel 0 of group w / 2.
constexpr ByteTable FirstLumaTwice() {
  ByteTable t{};
  for (int i = 0; i < 32; ++i) {
    t.bytes[i] = static_cast<int8_t>(i % 2 ? kShuffleZero : (i % 16) / 4 * 4);
  }
  return t;
}
inline constexpr ByteTable kFirstLumaTwice = FirstLumaTwice();

// V, U byte pairs to the U bytes of a lane, then its V bytes.
constexpr ByteTable UThenV() {
  ByteTable t{};
  for (int i = 0; i < 32; ++i) {
    const int k = i % 16;
    t.bytes[i] = static_cast<int8_t>(k < 8 ? 2 * k + 1 : 2 * (k - 8));
  }
  return t;
}
inline constexpr ByteTable kUThenV = UThenV();

// 127 x (component - y) / range + 128 in words, the division truncating
// toward zero; `reciprocals` names each word's range.
VAVIRAVE_AVX2 inline __m256i ColourDifferences(__m256i components, __m256i luma, __m256i reciprocals) {
  const __m256i product = _mm256_mullo_epi16(_mm256_sub_epi16(components, luma),
                                             _mm256_set1_epi16(static_cast<short>(kCompressedChroma.halfRange)));
  const __m256i quotient = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_abs_epi16(product), reciprocals), kChromaShift);
  return _mm256_add_epi16(_mm256_sign_epi16(quotient, product),
                          _mm256_set1_epi16(static_cast<short>(kCompressedChroma.offset)));
}

// Luma of the strip's 64 pixels to row[0, 64), U and V of its groups to
// row[kUAt, kUAt + 32).
VAVIRAVE_AVX2 inline void StoreStripSamples(const StripSums& s, uint8_t* row) {
  const __m256i overScale = _mm256_set1_epi16(static_cast<short>(kOverScale));
  __m256i luma[2];
  for (unsigned half = 0; half < 2; ++half) {
    __m256i words[2];
    for (unsigned pair = 0; pair < 2; ++pair) {
      __m256i eighths[2];
      for (unsigned i = 0; i < 2; ++i) {
        eighths[i] = _mm256_srli_epi32(s.luma[4 * half + 2 * pair + i], 3);
      }
      words[pair] = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_packus_epi32(eighths[0], eighths[1]), overScale),
                                      kOverScaleShift);
    }
    luma[half] = _mm256_packus_epi16(words[0], words[1]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 32 * half), luma[half]);
  }
  // Pixel 0's red and blue of each group, in the lanes' group order.
  const __m256i reciprocals = WordPairs(kOverRedRange, kOverBlueRange);
  __m256i differences[2];
  for (unsigned half = 0; half < 2; ++half) {
    const __m256i y0 = _mm256_shuffle_epi8(luma[half], LoadByteTable(kFirstLumaTwice));
    differences[half] = ColourDifferences(s.firstRedBlue[half], y0, reciprocals);
  }
  const __m256i uThenV =
      _mm256_shuffle_epi8(_mm256_packus_epi16(differences[0], differences[1]), LoadByteTable(kUThenV));
  const __m256i ordered = _mm256_permutevar8x32_epi32(uThenV, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + kUAt), ordered);
}

// 24-bit: lane 0 loads a group from its first byte, lane 1 from four bytes
// before it, so that no load reaches past the strip's last group. Each
// pixel's bytes go to blue, green, red, green for one byte multiply-add,
// (114 B + 2 G, 23 R + 45 G), then one word multiply-add weighs the pair
// 1 and 13: 114 B + 587 G + 299 R exactly, no product passing 16 bits.
inline constexpr int kBlueByGreenOne = 2;
inline constexpr int kRedPairWeight = 13;
inline constexpr int kRedInPair = 23;
inline constexpr int kGreenInRedPair = 45;
static_assert(kRedPairWeight * kRedInPair == static_cast<int>(kCompressedLuma.red));
static_assert(kBlueByGreenOne + kRedPairWeight * kGreenInRedPair == static_cast<int>(kCompressedLuma.green));
static_assert((static_cast<int>(kCompressedLuma.blue) + kBlueByGreenOne) * 255 <= 32767 &&
              (kRedInPair + kGreenInRedPair) * 255 <= 32767 && kCompressedLuma.blue <= 127);

constexpr ByteTable Rgb24Quads() {
  ByteTable t{};
  for (int lane = 0; lane < 2; ++lane) {
    for (int pixel = 0; pixel < 4; ++pixel) {
      int8_t* at = t.bytes + 16 * lane + 4 * pixel;
      const int first = 4 * lane + 3 * pixel;
      at[0] = static_cast<int8_t>(first);
      at[1] = static_cast<int8_t>(first + 1);
      at[2] = static_cast<int8_t>(first + 2);
      at[3] = static_cast<int8_t>(first + 1);
    }
  }
  return t;
}
inline constexpr ByteTable kRgb24Quads = Rgb24Quads();
// Blue, green, red, green bytes to the words red, blue.
inline constexpr ByteTable kQuadRedBlue = [] {
  ByteTable t{};
  for (int i = 0; i < 32; ++i) {
    const int k = i % 4;
    t.bytes[i] = static_cast<int8_t>(k == 0 ? i + 2 : k == 2 ? i - 2 : kShuffleZero);
  }
  return t;
}();
inline constexpr size_t kRgb24GroupBytes = 12;
inline constexpr size_t kHighLaneBack = 4;

VAVIRAVE_AVX2 inline StripSums Sums24(const uint8_t* in) {
  const __m256i byteWeights = _mm256_set1_epi32(static_cast<int>(
      kCompressedLuma.blue | kBlueByGreenOne << 8 | kRedInPair << 16 | static_cast<unsigned>(kGreenInRedPair) << 24));
  const __m256i pairWeights = WordPairs(1, kRedPairWeight);
  StripSums s;
  __m256i quads[8];
  for (unsigned k = 0; k < 8; ++k) {
    const unsigned low = kLowGroup[k];
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + kRgb24GroupBytes * low));
    const __m128i second = _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(in + kRgb24GroupBytes * (low + kHighGroupAfter) - kHighLaneBack));
    const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
    quads[k] = _mm256_shuffle_epi8(both, LoadByteTable(kRgb24Quads));
    s.luma[k] = _mm256_madd_epi16(_mm256_maddubs_epi16(quads[k], byteWeights), pairWeights);
  }
  for (unsigned half = 0; half < 2; ++half) {
    s.firstRedBlue[half] = _mm256_shuffle_epi8(FirstWords(quads + 4 * half), LoadByteTable(kQuadRedBlue));
  }
  return s;
}

// 5-5-5: lanes of eight pixels (two groups) loaded so that the low halves
// of their 32-bit unpacks are groups kLowGroup[k] and four further on.
VAVIRAVE_AVX2 inline StripSums Sums555(const uint8_t* in) {
  constexpr size_t kGroupBytes = 8;
  StripSums s;
  __m256i blueGreen[8], redBlue[8];
  const __m256i field = _mm256_set1_epi16(0xF8);
  for (unsigned k = 0; k < 8; k += 2) {
    const uint8_t* low = in + kGroupBytes * kLowGroup[k];
    const __m256i words = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(low + kGroupBytes * kHighGroupAfter)), 1);
    // Each field widened by three zero bits; bit 15 is ignored.
    const __m256i blue = _mm256_and_si256(_mm256_slli_epi16(words, 3), field);
    const __m256i green = _mm256_and_si256(_mm256_srli_epi16(words, 2), field);
    const __m256i red = _mm256_and_si256(_mm256_srli_epi16(words, 7), field);
    blueGreen[k] = _mm256_unpacklo_epi16(blue, green);
    blueGreen[k + 1] = _mm256_unpackhi_epi16(blue, green);
    redBlue[k] = _mm256_unpacklo_epi16(red, blue);
    redBlue[k + 1] = _mm256_unpackhi_epi16(red, blue);
  }
  // Blue is weighted 0 in the red pair: it only carries pixel 0's blue to
  // the colour differences.
  const __m256i blueGreenWeights = WordPairs(kCompressedLuma.blue, kCompressedLuma.green);
  const __m256i redWeight = WordPairs(kCompressedLuma.red, 0);
  for (unsigned k = 0; k < 8; ++k) {
    s.luma[k] =
        _mm256_add_epi32(_mm256_madd_epi16(blueGreen[k], blueGreenWeights), _mm256_madd_epi16(redBlue[k], redWeight));
  }
  for (unsigned half = 0; half < 2; ++half) s.firstRedBlue[half] = FirstWords(redBlue + 4 * half);
  return s;
}

// 8-bit: each colour-table entry's samples once per frame, as sixteen
// tables of sixteen for byte shuffles: luma in both lanes; U in lane 0, V
// in lane 1.
struct PaletteSamples {
  ByteTable luma[16];
  ByteTable chroma[16];
};

inline void MakePaletteSamples(const rgb_to_yuv_inline::PaletteYuv& palette, PaletteSamples& samples) {
  for (unsigned i = 0; i < 256; ++i) {
    const YuvSample& entry = palette.entry[i];
    ByteTable& luma = samples.luma[i / 16];
    ByteTable& chroma = samples.chroma[i / 16];
    luma.bytes[i % 16] = luma.bytes[16 + i % 16] = static_cast<int8_t>(entry.y);
    chroma.bytes[i % 16] = static_cast<int8_t>(entry.u);
    chroma.bytes[16 + i % 16] = static_cast<int8_t>(entry.v);
  }
}

// tables[i / 16] byte i % 16 for every byte i of `indices`: one shuffle per
// table, then bits 4 to 7 of the index choose among them, a bit a round.
[[gnu::always_inline]] VAVIRAVE_AVX2 inline __m256i Lookup(const ByteTable (&tables)[16], __m256i indices) {
  const __m256i low = _mm256_and_si256(indices, _mm256_set1_epi8(0x0F));
  __m256i found[16];
  for (unsigned t = 0; t < 16; ++t) found[t] = _mm256_shuffle_epi8(LoadByteTable(tables[t]), low);
  // A blend follows bit 7 of each byte: bit 4, 5, 6, then 7 moved there.
  const __m256i choosers[4] = {_mm256_slli_epi16(indices, 3), _mm256_slli_epi16(indices, 2),
                               _mm256_add_epi8(indices, indices), indices};
  for (unsigned round = 0, count = 16; count > 1; ++round, count /= 2) {
    for (unsigned t = 0; t < count / 2; ++t) {
      found[t] = _mm256_blendv_epi8(found[2 * t], found[2 * t + 1], choosers[round]);
    }
  }
  return found[0];
}

// The first pixel's index of each group, in both lanes.
constexpr ByteTable FirstIndices(int dword) {
  ByteTable t{};
  for (int i = 0; i < 32; ++i) {
    const int k = i % 16;
    t.bytes[i] = static_cast<int8_t>(k / 4 == dword ? 4 * (k % 4) : kShuffleZero);
  }
  return t;
}
inline constexpr ByteTable kFirstIndicesLow = FirstIndices(0);
inline constexpr ByteTable kFirstIndicesHigh = FirstIndices(1);

VAVIRAVE_AVX2 inline void StorePaletteStrip(const uint8_t* in, const PaletteSamples& p, uint8_t* row) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), Lookup(p.luma, low));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + 32), Lookup(p.luma, high));
  // Groups 0-3 | 4-7 in dword 0 of the lanes, 8-11 | 12-15 in dword 1.
  const __m256i firsts = _mm256_or_si256(_mm256_shuffle_epi8(low, LoadByteTable(kFirstIndicesLow)),
                                         _mm256_shuffle_epi8(high, LoadByteTable(kFirstIndicesHigh)));
  const __m256i ordered = _mm256_permutevar8x32_epi32(firsts, _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + kUAt), Lookup(p.chroma, ordered));
}

}  // namespace compressed_avx2

#endif  // VAVIRAVE_AVX2_TWINS
