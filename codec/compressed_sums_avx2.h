// The running sums of Compressed rows, four groups at a time in each 128-bit
// lane: the decoder runs two rows side by side, the overlay's upload one row
// in both lanes. The steps are the frame's delta tables, as each caller
// wants them added.
#pragma once

#include "codec/vector_paths.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include <cstdint>

namespace compressed_sums_avx2 {

// The step tables, the same 16 bytes in both lanes.
struct Steps {
  __m256i luma;
  __m256i chroma;
};

// In each lane, every byte of `y` a luma sample; bytes 0-3 of `uv` U, 4-7 V.
// As a row's running state, the samples its next group's steps add to; as a
// result, the samples of four groups' pixels (U and V once per group).
struct Samples {
  __m256i y;
  __m256i uv;
};

// A lane's running state from a row's last luma and chroma pair.
VAVIRAVE_AVX2 inline __m128i LumaRun(uint8_t y) { return _mm_set1_epi8(static_cast<char>(y)); }
VAVIRAVE_AVX2 inline __m128i ChromaRun(uint8_t u, uint8_t v) {
  const auto cu = static_cast<char>(u), cv = static_cast<char>(v);
  return _mm_setr_epi8(cu, cu, cu, cu, cv, cv, cv, cv, 0, 0, 0, 0, 0, 0, 0, 0);
}

// A row's first group holds Y0, U and V as they are: the row's state is
// those values, and that group's own steps for them are not added.
VAVIRAVE_AVX2 inline __m128i RowStartLuma(const uint8_t* group) {
  return LumaRun(static_cast<uint8_t>((group[0] & 0x0F) << 4));
}
VAVIRAVE_AVX2 inline __m128i RowStartChroma(const uint8_t* group) {
  return ChromaRun(static_cast<uint8_t>(group[0] & 0xF0), static_cast<uint8_t>(group[1] & 0xF0));
}

// The samples of four groups in each lane, from the lane's 12 code bytes
// (of 16 loaded); `run` is brought past them.
VAVIRAVE_AVX2 inline Samples FourGroups(__m256i codes, const Steps& steps, Samples& run, bool rowStart) {
  const __m256i nibbleMask = _mm256_set1_epi8(0x0F);
  // Luma codes: low nibbles of bytes 0, 1 and 2 of each group, then the high nibble of byte 2.
  const __m256i lumaBytes =
      _mm256_shuffle_epi8(codes, _mm256_setr_epi8(0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 11, 11, 0, 1, 2, 2, 3, 4,
                                                  5, 5, 6, 7, 8, 8, 9, 10, 11, 11));
  const __m256i lumaCodes =
      _mm256_and_si256(_mm256_blendv_epi8(lumaBytes, _mm256_srli_epi16(lumaBytes, 4),
                                          _mm256_setr_epi8(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0,
                                                           -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1)),
                       nibbleMask);
  __m256i y = _mm256_shuffle_epi8(steps.luma, lumaCodes);
  if (rowStart) {
    y = _mm256_and_si256(y, _mm256_setr_epi8(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1,
                                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  }
  y = _mm256_add_epi8(y, _mm256_bslli_epi128(y, 1));
  y = _mm256_add_epi8(y, _mm256_bslli_epi128(y, 2));
  y = _mm256_add_epi8(y, _mm256_bslli_epi128(y, 4));
  // The state joins beside the last step rather than after it, so that it
  // costs the chunk no time; the next state is the chunk's last sample.
  y = _mm256_add_epi8(_mm256_add_epi8(y, run.y), _mm256_bslli_epi128(y, 8));
  run.y = _mm256_shuffle_epi8(y, _mm256_set1_epi8(15));

  // Chroma codes: the high nibbles of bytes 0 (U) and 1 (V) of each group.
  const __m256i chromaBytes =
      _mm256_shuffle_epi8(codes, _mm256_setr_epi8(0, 3, 6, 9, 1, 4, 7, 10, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9,
                                                  1, 4, 7, 10, -1, -1, -1, -1, -1, -1, -1, -1));
  __m256i uv = _mm256_shuffle_epi8(steps.chroma, _mm256_and_si256(_mm256_srli_epi16(chromaBytes, 4), nibbleMask));
  if (rowStart) {
    uv = _mm256_and_si256(uv, _mm256_setr_epi8(0, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1,
                                               -1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  }
  // Prefix sums within each 32-bit lane: U, then V; the state joins as the luma's does.
  uv = _mm256_add_epi8(uv, _mm256_slli_epi32(uv, 8));
  uv = _mm256_add_epi8(_mm256_add_epi8(uv, run.uv), _mm256_slli_epi32(uv, 16));
  run.uv = _mm256_shuffle_epi8(uv, _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, -1, -1, -1, -1, -1, -1, -1, -1, 3, 3, 3, 3,
                                                    7, 7, 7, 7, -1, -1, -1, -1, -1, -1, -1, -1));
  return {y, uv};
}

}  // namespace compressed_sums_avx2

#endif  // VAVIRAVE_AVX2_TWINS
