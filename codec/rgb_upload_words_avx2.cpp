// Each pixel is widened to a 32-bit blue, green, red lane; shifts and masks
// give its board word, and two vectors of lanes pack into one of words. The
// pixels after the last whole vector go through the plain routine.
#include "codec/rgb_upload_words_avx2.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include "codec/rgb_upload_words.h"

namespace {

constexpr size_t kVectorPixels = 16;

// Board words of eight pixels held as blue, green, red in bytes 0-2 of each 32-bit lane.
VAVIRAVE_AVX2 inline __m256i LaneWords(__m256i bgr) {
  const __m256i blue = _mm256_and_si256(_mm256_srli_epi32(bgr, 4), _mm256_set1_epi32(0x00F));
  const __m256i green = _mm256_and_si256(_mm256_srli_epi32(bgr, 8), _mm256_set1_epi32(0x0F0));
  const __m256i red = _mm256_and_si256(_mm256_srli_epi32(bgr, 12), _mm256_set1_epi32(0xF00));
  return _mm256_or_si256(_mm256_or_si256(blue, green), red);
}

// Sixteen words, in order, from two vectors of eight in 32-bit lanes.
VAVIRAVE_AVX2 inline void StoreWords(uint16_t* words, __m256i first, __m256i second) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(words),
                      _mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), 0xD8));
}

// Eight 3-byte pixels from a 32-byte load: bytes 0-15 to the first lane,
// 12-27 to the second, and each lane's four pixels spread to 32 bits.
VAVIRAVE_AVX2 inline __m256i EightBgr(const uint8_t* pixels) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
  const __m256i lanes = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6));
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                          0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  return _mm256_shuffle_epi8(lanes, spread);
}

// Sixteen 3-byte pixels take 48 bytes; the second load reads up to byte 56.
constexpr size_t kRgb24ReadBytes = 56;

}  // namespace

VAVIRAVE_AVX2 void Rgb24WordsAvx2(uint16_t* words, const uint8_t* pixels, size_t count, const uint16_t* table) {
  size_t i = 0;
  for (; 3 * (count - i) >= kRgb24ReadBytes; i += kVectorPixels) {
    const uint8_t* p = pixels + 3 * i;
    StoreWords(words + i, LaneWords(EightBgr(p)), LaneWords(EightBgr(p + 24)));
  }
  Rgb24Words(words + i, pixels + 3 * i, count - i, table);
}

VAVIRAVE_AVX2 void Rgb32WordsAvx2(uint16_t* words, const uint8_t* pixels, size_t count, const uint16_t* table) {
  size_t i = 0;
  for (; count - i >= kVectorPixels; i += kVectorPixels) {
    const auto* p = reinterpret_cast<const __m256i*>(pixels + 4 * i);
    StoreWords(words + i, LaneWords(_mm256_loadu_si256(p)), LaneWords(_mm256_loadu_si256(p + 1)));
  }
  Rgb32Words(words + i, pixels + 4 * i, count - i, table);
}

#endif  // VAVIRAVE_AVX2_TWINS
