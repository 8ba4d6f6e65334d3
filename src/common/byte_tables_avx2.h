// Constant byte vectors built at compile time for the AVX2 twins: shuffle
// patterns and masks written as loops over a format's layout rather than
// as lists of numbers.
#pragma once

#include "common/vector_paths.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include <cstdint>

struct ByteTable {
  alignas(32) int8_t bytes[32];
};

// A shuffle index that gives 0.
inline constexpr int8_t kShuffleZero = -128;

VAVIRAVE_AVX2 inline __m256i LoadByteTable(const ByteTable& table) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(table.bytes));
}

#endif  // VAVIRAVE_AVX2_TWINS
