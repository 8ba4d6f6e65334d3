#include "media/image/widen_rows_avx2.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include "media/image/rgb555_widening.h"

namespace {

// Eight pixels to 24 bytes: each word to a 32-bit lane holding its three
// 5-bit channels one per byte, every byte widened at once (a channel shifted
// left by 3 stays in its byte; the 2 bits shifted right out of the byte
// above are masked off), then the zero fourth bytes squeezed out (and, for
// red first, each pixel's first and third bytes swapped on the way).
template <bool kBlueFirst>
VAVIRAVE_AVX2 inline void WidenEight(const uint8_t* in, uint8_t* out) {
  const __m256i p = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
  const __m256i channels = _mm256_or_si256(
      _mm256_and_si256(p, _mm256_set1_epi32(0x1F)),
      _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi32(p, 3), _mm256_set1_epi32(0x1F00)),
                      _mm256_and_si256(_mm256_slli_epi32(p, 6), _mm256_set1_epi32(0x1F0000))));
  const __m256i wide = _mm256_or_si256(_mm256_slli_epi32(channels, 3),
                                       _mm256_and_si256(_mm256_srli_epi32(channels, 2), _mm256_set1_epi32(0x070707)));
  // Per lane: 12 bytes of four pixels, then the two lanes' 12 bytes joined.
  const __m256i squeeze =
      kBlueFirst ? _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9, 10,
                                    12, 13, 14, -1, -1, -1, -1)
                 : _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10, 9, 8,
                                    14, 13, 12, -1, -1, -1, -1);
  const __m256i squeezed = _mm256_shuffle_epi8(wide, squeeze);
  const __m256i joined = _mm256_permutevar8x32_epi32(squeezed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(joined));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(joined, 1));
}

}  // namespace

VAVIRAVE_AVX2 void WidenRgb555RowAvx2(const uint8_t* in, uint8_t* bgr, uint32_t width) {
  uint32_t x = 0;
  for (; x + 8 <= width; x += 8) WidenEight<true>(in + 2 * x, bgr + 3 * x);
  WidenRgb555Row<true>(in + 2 * x, bgr + 3 * x, width - x);
}

VAVIRAVE_AVX2 void WidenRgb555RowRedFirstAvx2(const uint8_t* in, uint8_t* rgb, uint32_t width) {
  uint32_t x = 0;
  for (; x + 8 <= width; x += 8) WidenEight<false>(in + 2 * x, rgb + 3 * x);
  WidenRgb555Row<false>(in + 2 * x, rgb + 3 * x, width - x);
}

#endif
