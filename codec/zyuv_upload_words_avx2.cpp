// Four groups at a time. Truncated and Packed words are byte shuffles of the
// stored bytes, masked and shifted into place. Compressed samples are prefix
// sums over a vector of steps; the chroma nibble words are read from the
// table with plain loads and spread into the words by a shuffle. The groups
// after the last whole vector go through the plain routines.
#include "codec/zyuv_upload_words_avx2.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include "codec/byte_tables_avx2.h"
#include "codec/compressed_sums_avx2.h"
#include "codec/zyuv_formats.h"

namespace {

constexpr size_t kVectorGroups = 4;

// --- Truncated ---------------------------------------------------------------

// Bytes 0-7 of a group's words: the Y of word k in its even byte, the chroma
// nibble in the odd byte's low four bits. A bit shifted left out of an even
// byte lands in the odd byte above it.
constexpr ShiftedBytes kTruncatedTerms[] = {
    // Y: the five stored bits above three 0 bits.
    {GroupMoves({1, kNone, 0, kNone, 3, kNone, 2, kNone}, 4, 8), GroupMasks({0x1F, 0, 0x1F, 0, 0x1F, 0, 0x1F, 0}), 3},
    // Word 1: s3 bit 7 to nibble bit 2; word 2: s2 bits 6-5 to nibble bits 1-0.
    {GroupMoves({kNone, kNone, 3, kNone, 2, kNone, kNone, kNone}, 4, 8), GroupMasks({0, 0, 0x80, 0, 0x60, 0, 0, 0}), 3},
    // Word 0: s0 bits 7-6 to nibble bits 1-0.
    {GroupMoves({0, kNone, kNone, kNone, kNone, kNone, kNone, kNone}, 4, 8), GroupMasks({0xC0, 0, 0, 0, 0, 0, 0, 0}),
     2},
    // Word 1: s2 bit 7 to nibble bit 0.
    {GroupMoves({kNone, kNone, 2, kNone, kNone, kNone, kNone, kNone}, 4, 8), GroupMasks({0, 0, 0x80, 0, 0, 0, 0, 0}),
     1},
    // Word 0: s1 bits 7-6 to nibble bits 3-2; word 1: s0 bit 5 to nibble bit 1.
    {GroupMoves({kNone, 1, kNone, 0, kNone, kNone, kNone, kNone}, 4, 8), GroupMasks({0, 0xC0, 0, 0x20, 0, 0, 0, 0}),
     -4},
    // Word 1: s1 bit 5 to nibble bit 3.
    {GroupMoves({kNone, kNone, kNone, 1, kNone, kNone, kNone, kNone}, 4, 8), GroupMasks({0, 0, 0, 0x20, 0, 0, 0, 0}),
     -2},
    // Word 2: s3 bits 6-5 to nibble bits 3-2.
    {GroupMoves({kNone, kNone, kNone, kNone, kNone, 3, kNone, kNone}, 4, 8), GroupMasks({0, 0, 0, 0, 0, 0x60, 0, 0}),
     -3},
};

// --- Packed --------------------------------------------------------------------

constexpr ShiftedBytes kPackedTerms[] = {
    // Bytes taken whole or as their low nibble: Y of words 1 and 3, nibbles of words 1 and 3.
    {GroupMoves({kNone, kNone, 3, 0, kNone, kNone, 4, 5}, 6, 0), GroupMasks({0, 0, 0xFF, 0x0F, 0, 0, 0xFF, 0x0F}), 0},
    // Y bits 7-4 of words 0 and 2: the low nibbles of s1 and s2.
    {GroupMoves({1, kNone, kNone, kNone, 2, kNone, kNone, kNone}, 6, 0), GroupMasks({0x0F, 0, 0, 0, 0x0F, 0, 0, 0}), 4},
    // Y bits 3-0 of words 0 and 2 (high nibbles of s0 and s5), and their
    // chroma nibbles (high nibbles of s1 and s2).
    {GroupMoves({0, 1, kNone, kNone, 5, 2, kNone, kNone}, 6, 0), GroupMasks({0xF0, 0xF0, 0, 0, 0xF0, 0xF0, 0, 0}), -4},
};

// Four groups take 24 bytes; the two 16-byte loads read 28.
constexpr size_t kPackedReadBytes = 28;

// --- Compressed ----------------------------------------------------------------

using compressed_sums_avx2::Samples;
using compressed_sums_avx2::Steps;

// Word k of a group takes the table word's high byte (k = 0, 1) or low byte
// (k = 2, 3) into its own high byte; the low bytes stay 0 for the luma.
constexpr ByteTable NibbleSpread() {
  ByteTable table{};
  for (int lane = 0; lane < 2; ++lane) {
    for (int group = 0; group < 2; ++group) {
      for (int k = 0; k < 4; ++k) {
        const int at = 16 * lane + 8 * group + 2 * k;
        table.bytes[at] = kShuffleZero;
        table.bytes[at + 1] = static_cast<int8_t>(2 * (2 * lane + group) + (k < 2 ? 1 : 0));
      }
    }
  }
  return table;
}
constexpr ByteTable kNibbleSpread = NibbleSpread();

// Four groups (12 bytes of `in`, which must hold 16) to their 16 words.
// The row runs in both lanes; lane 0's samples are taken.
VAVIRAVE_AVX2 inline __m256i FourCompressedGroups(const uint8_t* in, const uint16_t* table, const Steps& steps,
                                                  Samples& running, bool rowStart) {
  const __m256i codes = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
  const Samples samples = compressed_sums_avx2::FourGroups(codes, steps, running, rowStart);
  const __m128i y = _mm256_castsi256_si128(samples.y);
  const __m128i uv = _mm256_castsi256_si128(samples.uv);
  // The table word at byte offset v * 256 + u of each group.
  const __m128i wide = _mm_cvtepu8_epi16(uv);
  const __m128i index = _mm_add_epi16(_mm_srli_epi16(wide, 1), _mm_slli_epi16(_mm_srli_si128(wide, 8), 7));
  alignas(16) uint16_t indices[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(indices), index);
  const auto nibbles = static_cast<long long>(uint64_t{table[indices[0]]} | uint64_t{table[indices[1]]} << 16 |
                                              uint64_t{table[indices[2]]} << 32 | uint64_t{table[indices[3]]} << 48);
  // Words 0 and 2 take the top nibble of their byte, words 1 and 3 the whole byte.
  const __m256i spread = _mm256_shuffle_epi8(_mm256_set1_epi64x(nibbles), LoadByteTable(kNibbleSpread));
  const __m256i chroma =
      _mm256_blend_epi16(_mm256_and_si256(_mm256_srli_epi16(spread, 4), _mm256_set1_epi16(0x0F00)), spread, 0xAA);
  return _mm256_or_si256(chroma, _mm256_cvtepu8_epi16(y));
}

// Whole-vector loads stay inside the run while 16 of its bytes remain.
constexpr size_t kCompressedReadBytes = 16;

}  // namespace

VAVIRAVE_AVX2 void TruncatedWordsAvx2(uint16_t* words, const uint8_t* groups, size_t count) {
  size_t g = 0;
  for (; count - g >= kVectorGroups; g += kVectorGroups) {
    const __m256i source = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(groups + kTruncatedGroupBytes * g)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + kPixelsPerGroup * g),
                        CombineShiftedBytes(source, kTruncatedTerms));
  }
  TruncatedWords(words + kPixelsPerGroup * g, groups + kTruncatedGroupBytes * g, count - g);
}

VAVIRAVE_AVX2 void PackedWordsAvx2(uint16_t* words, const uint8_t* groups, size_t count) {
  size_t g = 0;
  for (; kPackedGroupBytes * (count - g) >= kPackedReadBytes; g += kVectorGroups) {
    const uint8_t* in = groups + kPackedGroupBytes * g;
    const __m256i source =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + kPixelsPerGroup * g),
                        CombineShiftedBytes(source, kPackedTerms));
  }
  PackedWords(words + kPixelsPerGroup * g, groups + kPackedGroupBytes * g, count - g);
}

VAVIRAVE_AVX2 void CompressedGroupWordsAvx2(uint16_t* words, const uint8_t* groups, size_t count, const uint16_t* table,
                                            const CompressedDeltas& deltas, CompressedSamples& samples, bool rowStart) {
  // With U and V even, adding a step and clearing bit 0 is adding the step
  // with bit 0 clear, which prefix sums can do.
  const __m256i chromaSteps =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(deltas.chroma)));
  const Steps steps{_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(deltas.luma))),
                    _mm256_and_si256(chromaSteps, _mm256_set1_epi8(-2))};
  Samples running{_mm256_broadcastsi128_si256(compressed_sums_avx2::LumaRun(samples.y)),
                  _mm256_broadcastsi128_si256(compressed_sums_avx2::ChromaRun(samples.u, samples.v))};
  size_t g = 0;
  for (; kCompressedGroupBytes * (count - g) >= kCompressedReadBytes; g += kVectorGroups) {
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(words + kPixelsPerGroup * g),
        FourCompressedGroups(groups + kCompressedGroupBytes * g, table, steps, running, rowStart && g == 0));
  }
  if (g != 0) {
    samples = {static_cast<uint8_t>(_mm256_extract_epi8(running.y, 0)),
               static_cast<uint8_t>(_mm256_extract_epi8(running.uv, 0)),
               static_cast<uint8_t>(_mm256_extract_epi8(running.uv, 4))};
  }
  CompressedGroupWords(words + kPixelsPerGroup * g, groups + kCompressedGroupBytes * g, count - g, table, deltas,
                       samples, rowStart && g == 0);
}

#endif  // VAVIRAVE_AVX2_TWINS
