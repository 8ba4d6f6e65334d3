#include "media/image/widen_rows_avx2.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include "media/image/rgb555_widening.h"

namespace {

// Each byte of `fields` a 5-bit channel (bits 7-5 clear) widened in place:
// shifted left by 3 it stays in its byte; the 2 bits shifted right out of
// the byte above are masked off.
VAVIRAVE_AVX2 inline __m256i WidenBytes(__m256i fields) {
  return _mm256_or_si256(_mm256_slli_epi16(fields, 3),
                         _mm256_and_si256(_mm256_srli_epi16(fields, 2), _mm256_set1_epi8(7)));
}

// Four pixels of each lane, as 32-bit lanes of (blue, green, red, 0), to 12
// bytes a lane, then the two lanes' joined: 24 bytes (for red first, each
// pixel's first and third bytes swapped on the way).
template <bool kBlueFirst>
VAVIRAVE_AVX2 inline void StoreEight(__m256i quads, uint8_t* out) {
  const __m256i squeeze = kBlueFirst ? _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2,
                                                        4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1)
                                     : _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0,
                                                        6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i squeezed = _mm256_shuffle_epi8(quads, squeeze);
  const __m256i joined = _mm256_permutevar8x32_epi32(squeezed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(joined));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(joined, 1));
}

// Sixteen pixels to 48 bytes. In 16-bit lanes, one per pixel: blue and
// green moved to bytes of their own, red to a lane of its own, each widened
// as bytes; the two then interleaved to (blue, green, red, 0). The 64-bit
// quarters of the load are reordered first, so that the low interleave
// gives pixels 0-7 and the high one pixels 8-15.
template <bool kBlueFirst>
VAVIRAVE_AVX2 inline void WidenSixteen(const uint8_t* in, uint8_t* out) {
  const __m256i p = _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), 0xD8);
  const __m256i blueGreen =
      WidenBytes(_mm256_or_si256(_mm256_and_si256(p, _mm256_set1_epi16(0x1F)),
                                 _mm256_and_si256(_mm256_slli_epi16(p, 3), _mm256_set1_epi16(0x1F00))));
  const __m256i red = WidenBytes(_mm256_and_si256(_mm256_srli_epi16(p, 10), _mm256_set1_epi16(0x1F)));
  StoreEight<kBlueFirst>(_mm256_unpacklo_epi16(blueGreen, red), out);
  StoreEight<kBlueFirst>(_mm256_unpackhi_epi16(blueGreen, red), out + 24);
}

}  // namespace

VAVIRAVE_AVX2 void WidenRgb555RowAvx2(const uint8_t* in, uint8_t* bgr, uint32_t width) {
  uint32_t x = 0;
  for (; x + 16 <= width; x += 16) WidenSixteen<true>(in + 2 * x, bgr + 3 * x);
  WidenRgb555Row<true>(in + 2 * x, bgr + 3 * x, width - x);
}

VAVIRAVE_AVX2 void WidenRgb555RowRedFirstAvx2(const uint8_t* in, uint8_t* rgb, uint32_t width) {
  uint32_t x = 0;
  for (; x + 16 <= width; x += 16) WidenSixteen<false>(in + 2 * x, rgb + 3 * x);
  WidenRgb555Row<false>(in + 2 * x, rgb + 3 * x, width - x);
}

#endif
