// The twin of StageFrom16: sixteen 5-5-5 pixels (32 bytes) to 48 staged
// bytes per step; the rest of a row goes through the plain routine.
#include "codec/staging_avx2.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include <cstddef>
#include <cstring>

#include "codec/byte_tables_avx2.h"
#include "codec/dib_pixels.h"
#include "codec/staging.h"

namespace {

constexpr unsigned kStepPixels = 16;

// Staged byte i of sixteen pixels is channel i % 3 of pixel i / 3; the
// channels are held as three vectors of sixteen bytes, blue, green, red.
struct Interleave {
  ByteTable fromBlue;
  ByteTable fromGreen;
  ByteTable fromRed;
};

// For the output bytes [16 part, 16 part + 16), as two copies in both lanes.
constexpr Interleave InterleavePart(int part) {
  Interleave moves{};
  ByteTable* channels[3] = {&moves.fromBlue, &moves.fromGreen, &moves.fromRed};
  for (int i = 0; i < 32; ++i) {
    const int staged = 16 * part + i % 16;
    for (int c = 0; c < 3; ++c) {
      channels[c]->bytes[i] = static_cast<int8_t>(staged % 3 == c ? staged / 3 : kShuffleZero);
    }
  }
  return moves;
}

constexpr Interleave kParts[3] = {InterleavePart(0), InterleavePart(1), InterleavePart(2)};

VAVIRAVE_AVX2 inline __m128i Part(const Interleave& moves, __m256i blue, __m256i green, __m256i red) {
  const __m256i part = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(blue, LoadByteTable(moves.fromBlue)),
                                                       _mm256_shuffle_epi8(green, LoadByteTable(moves.fromGreen))),
                                       _mm256_shuffle_epi8(red, LoadByteTable(moves.fromRed)));
  return _mm256_castsi256_si128(part);
}

// A channel of sixteen words as sixteen bytes, in both lanes.
VAVIRAVE_AVX2 inline __m256i Bytes(__m256i words) {
  const __m128i packed = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
  return _mm256_broadcastsi128_si256(packed);
}

VAVIRAVE_AVX2 void StageRow(const uint8_t* in, uint8_t* out, unsigned steps) {
  const __m256i field = _mm256_set1_epi16(0x1F);
  for (unsigned s = 0; s < steps; ++s, in += 2 * kStepPixels, out += kStagedPixelBytes * kStepPixels) {
    const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    // Each field widened by three zero bits; bit 15 is ignored.
    const __m256i blue = Bytes(_mm256_slli_epi16(_mm256_and_si256(words, field), 3));
    const __m256i green = Bytes(_mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(words, 5), field), 3));
    const __m256i red = Bytes(_mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(words, 10), field), 3));
    for (unsigned p = 0; p < 3; ++p) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * p), Part(kParts[p], blue, green, red));
    }
  }
}

}  // namespace

void StageFrom16Avx2(const uint8_t* pixels, uint8_t* staging, uint16_t width, uint16_t height) {
  const size_t stride = DibStride(width, 2);
  const unsigned steps = width / kStepPixels;
  const auto rest = static_cast<uint16_t>(width - steps * kStepPixels);
  for (size_t row = 0; row < height; ++row) {
    const uint8_t* in = pixels + row * stride;
    uint8_t* out = staging + row * kStagedPixelBytes * width;
    StageRow(in, out, steps);
    // The last pixels of the row as a frame of one row.
    StageFrom16(in + 2 * kStepPixels * steps, out + kStagedPixelBytes * kStepPixels * steps, rest, 1);
  }
}

#endif  // VAVIRAVE_AVX2_TWINS
