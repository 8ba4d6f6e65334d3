// Constant byte vectors built at compile time for the AVX2 twins: shuffle
// patterns and masks written as loops over a format's layout rather than
// as lists of numbers.
#pragma once

#include "codec/vector_paths.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

struct ByteTable {
  alignas(32) int8_t bytes[32];
};

// A shuffle index that gives 0.
inline constexpr int8_t kShuffleZero = -128;
// In the byte lists below: no source byte, a 0 in its place.
inline constexpr int kNone = -1;

VAVIRAVE_AVX2 inline __m256i LoadByteTable(const ByteTable& table) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(table.bytes));
}

// The same load, kept a load: a table of one repeated word is otherwise
// rebuilt from an immediate (three instructions, one a shuffle) wherever
// registers run short, where a memory operand costs no instruction at all.
VAVIRAVE_AVX2 inline __m256i LoadByteTableFromMemory(const ByteTable& table) {
  const ByteTable* at = &table;
  asm("" : "+r"(at));
  return LoadByteTable(*at);
}

// Sixteen 16-bit lanes, little-endian, alternately `even` and `odd`.
constexpr ByteTable WordLanes(int even, int odd) {
  ByteTable table{};
  for (int i = 0; i < 16; ++i) {
    const auto word = static_cast<uint16_t>(i % 2 == 0 ? even : odd);
    table.bytes[2 * i] = static_cast<int8_t>(word & 0xFF);
    table.bytes[2 * i + 1] = static_cast<int8_t>(word >> 8);
  }
  return table;
}

constexpr ByteTable WordLanes(int value) { return WordLanes(value, value); }

// Shuffles for groups of 8 output bytes (four 16-bit lanes), two groups to
// each 128-bit lane. Output byte p of every group takes source byte from[p]
// of its group (kNone, or any negative entry, gives 0). Groups are inBytes apart; the
// second lane's groups start at byte secondLaneStart of the lane's own 16
// source bytes.
constexpr ByteTable GroupMoves(const int (&from)[8], int inBytes, int secondLaneStart) {
  ByteTable table{};
  for (int lane = 0; lane < 2; ++lane) {
    for (int group = 0; group < 2; ++group) {
      for (int p = 0; p < 8; ++p) {
        const int source = lane * secondLaneStart + group * inBytes + from[p];
        table.bytes[16 * lane + 8 * group + p] = static_cast<int8_t>(from[p] < 0 ? kShuffleZero : source);
      }
    }
  }
  return table;
}

// The same 8-byte mask for every group.
constexpr ByteTable GroupMasks(const int (&mask)[8]) {
  ByteTable table{};
  for (int i = 0; i < 32; ++i) table.bytes[i] = static_cast<int8_t>(mask[i % 8]);
  return table;
}

// Bytes moved by a shuffle, masked, then shifted by whole 16-bit words. The
// mask keeps only bits that stay inside their byte when shifted, so the word
// shift acts as a shift of every byte.
struct ShiftedBytes {
  ByteTable moves;
  ByteTable mask;
  int shift;  // left when positive, -4 to 4
};

VAVIRAVE_AVX2 inline __m256i ShiftWords(__m256i x, int shift) {
  switch (shift) {
    case 1: return _mm256_slli_epi16(x, 1);
    case 2: return _mm256_slli_epi16(x, 2);
    case 3: return _mm256_slli_epi16(x, 3);
    case 4: return _mm256_slli_epi16(x, 4);
    case -1: return _mm256_srli_epi16(x, 1);
    case -2: return _mm256_srli_epi16(x, 2);
    case -3: return _mm256_srli_epi16(x, 3);
    case -4: return _mm256_srli_epi16(x, 4);
    default: return x;
  }
}

VAVIRAVE_AVX2 inline __m256i ApplyShiftedBytes(__m256i source, const ShiftedBytes& term) {
  const __m256i moved =
      _mm256_and_si256(_mm256_shuffle_epi8(source, LoadByteTable(term.moves)), LoadByteTable(term.mask));
  return ShiftWords(moved, term.shift);
}

// The OR of several such terms of the same source.
template <size_t kTerms>
VAVIRAVE_AVX2 inline __m256i CombineShiftedBytes(__m256i source, const ShiftedBytes (&terms)[kTerms]) {
  __m256i out = _mm256_setzero_si256();
  for (const ShiftedBytes& term : terms) out = _mm256_or_si256(out, ApplyShiftedBytes(source, term));
  return out;
}

#endif  // VAVIRAVE_AVX2_TWINS
