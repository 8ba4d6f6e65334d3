// Sixteen vectors of bytes transposed within each 128-bit lane: two 16 x 16
// transposes for the price of one, used to turn rows of samples into
// columns and codes back into rows.
#pragma once

#include "codec/vector_paths.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

namespace byte_transpose_avx2 {

// a[c] byte r of a lane becomes a[r] byte c of the same lane.
VAVIRAVE_AVX2 inline void Transpose16(__m256i (&a)[16]) {
  __m256i b[16];
  for (unsigned i = 0; i < 8; ++i) {
    b[i] = _mm256_unpacklo_epi8(a[2 * i], a[2 * i + 1]);
    b[i + 8] = _mm256_unpackhi_epi8(a[2 * i], a[2 * i + 1]);
  }
  for (unsigned i = 0; i < 8; ++i) {
    a[i] = _mm256_unpacklo_epi16(b[2 * i], b[2 * i + 1]);
    a[i + 8] = _mm256_unpackhi_epi16(b[2 * i], b[2 * i + 1]);
  }
  for (unsigned i = 0; i < 8; ++i) {
    b[i] = _mm256_unpacklo_epi32(a[2 * i], a[2 * i + 1]);
    b[i + 8] = _mm256_unpackhi_epi32(a[2 * i], a[2 * i + 1]);
  }
  for (unsigned i = 0; i < 8; ++i) {
    a[i] = _mm256_unpacklo_epi64(b[2 * i], b[2 * i + 1]);
    a[i + 8] = _mm256_unpackhi_epi64(b[2 * i], b[2 * i + 1]);
  }
  // The network leaves column c in vector bit-reverse(c).
  constexpr unsigned kReversed[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  for (unsigned c = 0; c < 16; ++c) b[c] = a[kReversed[c]];
  for (unsigned c = 0; c < 16; ++c) a[c] = b[c];
}

}  // namespace byte_transpose_avx2

#endif  // VAVIRAVE_AVX2_TWINS
