// Sixteen blue, green, red pixels (48 bytes, read exactly) as three vectors
// of sixteen 16-bit words: pixels 0-7 in the low 128-bit lane, 8-15 in the
// high one. Shared by the AVX2 encoders.
#pragma once

#include "common/vector_paths.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include <cstdint>

#include "common/byte_tables_avx2.h"

namespace bgr_words_avx2 {

// A lane's eight pixels are its 24 bytes, loaded as bytes 0-15 (`low`) and
// 8-23 (`high`); each channel takes its bytes from one or the other.
struct ChannelMoves {
  ByteTable fromLow;
  ByteTable fromHigh;
};

constexpr ChannelMoves Channel(int channel) {
  ChannelMoves moves{};
  for (int lane = 0; lane < 2; ++lane) {
    for (int k = 0; k < 8; ++k) {
      const int at = 3 * k + channel;
      int8_t* low = moves.fromLow.bytes + 16 * lane + 2 * k;
      int8_t* high = moves.fromHigh.bytes + 16 * lane + 2 * k;
      low[0] = static_cast<int8_t>(at < 16 ? at : kShuffleZero);
      high[0] = static_cast<int8_t>(at < 16 ? kShuffleZero : at - 8);
      low[1] = kShuffleZero;
      high[1] = kShuffleZero;
    }
  }
  return moves;
}

inline constexpr ChannelMoves kBlue = Channel(0);
inline constexpr ChannelMoves kGreen = Channel(1);
inline constexpr ChannelMoves kRed = Channel(2);

VAVIRAVE_AVX2 inline __m256i LoadLanes(const uint8_t* first, const uint8_t* second) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), 1);
}

VAVIRAVE_AVX2 inline __m256i ChannelWords(__m256i low, __m256i high, const ChannelMoves& moves) {
  return _mm256_or_si256(_mm256_shuffle_epi8(low, LoadByteTable(moves.fromLow)),
                         _mm256_shuffle_epi8(high, LoadByteTable(moves.fromHigh)));
}

struct BgrWords {
  __m256i blue;
  __m256i green;
  __m256i red;
};

VAVIRAVE_AVX2 inline BgrWords LoadBgr16(const uint8_t* pixels) {
  const __m256i low = LoadLanes(pixels, pixels + 24);
  const __m256i high = LoadLanes(pixels + 8, pixels + 32);
  return {ChannelWords(low, high, kBlue), ChannelWords(low, high, kGreen),
          ChannelWords(low, high, kRed)};
}

}  // namespace bgr_words_avx2

#endif  // VAVIRAVE_AVX2_TWINS
