// The delta coding of the Compressed encoder in thirty-two byte lanes, one
// row of the frame per lane: QuantiseStep on vectors, and the coding of a
// strip of groups whose samples are held as columns.
#pragma once

#include "codec/vector_paths.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "codec/compressed_encoder.h"
#include "codec/zyuv_formats.h"

namespace compressed_avx2 {

inline constexpr unsigned kLanes = 32;  // rows side by side
inline constexpr unsigned kStripGroups = 16;
inline constexpr unsigned kStripLuma = kStripGroups * kPixelsPerGroup;
inline constexpr unsigned kStripCodes = kStripGroups * kCompressedGroupBytes;

// One strip of one row as samples: luma, then U, then V of its groups.
inline constexpr size_t kUAt = kStripLuma;
inline constexpr size_t kVAt = kUAt + kStripGroups;
inline constexpr size_t kStripSampleBytes = kVAt + kStripGroups;

// The same samples of all lanes as columns: at[i] byte r is sample i of row r.
struct ColumnSamples {
  __m256i at[kStripSampleBytes];
};

// quantiserTable as sixteen buckets of sixteen differences: each bucket's
// first code and the offsets (16: none) at which its code steps up by one.
// Every bucket holds at most two steps.
struct QuantiserVectors {
  __m256i base;
  __m256i firstStepLess1;
  __m256i secondStepLess1;
  __m256i steps;
};

VAVIRAVE_AVX2 inline __m256i BothLanes(const void* sixteenBytes) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(sixteenBytes)));
}

VAVIRAVE_AVX2 inline QuantiserVectors MakeQuantiserVectors() {
  alignas(16) int8_t base[16], first[16], second[16];
  for (unsigned bucket = 0; bucket < 16; ++bucket) {
    const uint8_t* codes = quantiserTable + 16 * bucket;
    unsigned found[2] = {16, 16};
    unsigned count = 0;
    for (unsigned offset = 1; offset < 16; ++offset) {
      if (codes[offset] != codes[offset - 1] && count < 2) found[count++] = offset;
    }
    base[bucket] = static_cast<int8_t>(codes[0]);
    first[bucket] = static_cast<int8_t>(found[0] - 1);
    second[bucket] = static_cast<int8_t>(found[1] - 1);
  }
  return {BothLanes(base), BothLanes(first), BothLanes(second), BothLanes(deltaSteps)};
}

// QuantiseStep in thirty-two lanes: returns the codes, updates the predictors.
VAVIRAVE_AVX2 inline __m256i Quantise(const QuantiserVectors& q, __m256i target, __m256i& predictor) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i difference = _mm256_sub_epi8(target, predictor);
  const __m256i bucket = _mm256_and_si256(_mm256_srli_epi16(difference, 4), nibble);
  const __m256i offset = _mm256_and_si256(difference, nibble);
  __m256i code = _mm256_shuffle_epi8(q.base, bucket);
  code = _mm256_sub_epi8(code, _mm256_cmpgt_epi8(offset, _mm256_shuffle_epi8(q.firstStepLess1, bucket)));
  code = _mm256_sub_epi8(code, _mm256_cmpgt_epi8(offset, _mm256_shuffle_epi8(q.secondStepLess1, bucket)));
  const __m256i trial = _mm256_add_epi8(predictor, _mm256_shuffle_epi8(q.steps, code));
  // A step that wrapped lands 128 or more from the target: the neighbouring
  // code steps the other way round. Each saturating difference is 128 or
  // more, its sign bit set, only when the target is that far above or below.
  const __m256i zero = _mm256_setzero_si256();
  const __m256i farAbove = _mm256_cmpgt_epi8(zero, _mm256_subs_epu8(target, trial));
  const __m256i farBelow = _mm256_cmpgt_epi8(zero, _mm256_subs_epu8(trial, target));
  code = _mm256_and_si256(_mm256_sub_epi8(_mm256_add_epi8(code, farAbove), farBelow), nibble);
  predictor = _mm256_add_epi8(predictor, _mm256_shuffle_epi8(q.steps, code));
  return code;
}

VAVIRAVE_AVX2 inline __m256i PackNibbles(__m256i low, __m256i high) {
  // Both hold values below 16, so a 16-bit shift moves no bit across bytes.
  return _mm256_or_si256(low, _mm256_slli_epi16(high, 4));
}

struct Predictors {
  __m256i luma;
  __m256i u;
  __m256i v;
};

// Codes `groups` groups of the strip in each of kBlocks blocks of rows, the
// first of them a row's first group when `rowStart`; code byte k of group g
// goes to codes[b][3 g + k]. The predictors make each group wait for the
// last: the blocks' chains interleave, and `beside(g)` is called with every
// group so that independent work there fills the waits.
template <unsigned kBlocks, class Beside>
VAVIRAVE_AVX2 inline void CodeStrip(const QuantiserVectors& q, const ColumnSamples (&s)[kBlocks], unsigned groups,
                                    bool rowStart, Predictors (&p)[kBlocks], __m256i (&codes)[kBlocks][kStripCodes],
                                    Beside beside) {
  unsigned g = 0;
  if (rowStart) {
    // Y0, U and V as their top nibble, U and V rounded: (x + 8) & F0, or F0 from 248 up.
    const __m256i top = _mm256_set1_epi8(static_cast<char>(0xF0));
    for (unsigned b = 0; b < kBlocks; ++b) {
      const __m256i* luma = s[b].at;
      p[b].luma = _mm256_and_si256(luma[0], top);
      p[b].u = _mm256_and_si256(_mm256_adds_epu8(s[b].at[kUAt], _mm256_set1_epi8(8)), top);
      p[b].v = _mm256_and_si256(_mm256_adds_epu8(s[b].at[kVAt], _mm256_set1_epi8(8)), top);
      codes[b][0] = _mm256_or_si256(p[b].u, _mm256_and_si256(_mm256_srli_epi16(luma[0], 4), _mm256_set1_epi8(0x0F)));
    }
    __m256i c[kBlocks][4];
    for (unsigned k = 1; k < kPixelsPerGroup; ++k) {
      for (unsigned b = 0; b < kBlocks; ++b) c[b][k] = Quantise(q, s[b].at[k], p[b].luma);
    }
    for (unsigned b = 0; b < kBlocks; ++b) {
      codes[b][1] = _mm256_or_si256(p[b].v, c[b][1]);
      codes[b][2] = PackNibbles(c[b][2], c[b][3]);
    }
    beside(0u);
    g = 1;
  }
  for (; g < groups; ++g) {
    __m256i c[kBlocks][kPixelsPerGroup], cu[kBlocks], cv[kBlocks];
    for (unsigned k = 0; k < kPixelsPerGroup; ++k) {
      for (unsigned b = 0; b < kBlocks; ++b) {
        c[b][k] = Quantise(q, s[b].at[kPixelsPerGroup * g + k], p[b].luma);
      }
    }
    for (unsigned b = 0; b < kBlocks; ++b) {
      cu[b] = Quantise(q, s[b].at[kUAt + g], p[b].u);
      cv[b] = Quantise(q, s[b].at[kVAt + g], p[b].v);
      codes[b][3 * g] = PackNibbles(c[b][0], cu[b]);
      codes[b][3 * g + 1] = PackNibbles(c[b][1], cv[b]);
      codes[b][3 * g + 2] = PackNibbles(c[b][2], c[b][3]);
    }
    beside(g);
  }
}

}  // namespace compressed_avx2

#endif  // VAVIRAVE_AVX2_TWINS
