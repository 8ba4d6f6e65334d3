// AVX2 twin of EncodeTruncatedPacked: 32 staged pixels (two chunks of four
// groups) per step, one group to each 128-bit lane of a load, the records
// of both chunks computed side by side. The luma sum fits 16 bits exactly
// (at most 65408), so the products need no widening. The one to three
// groups at the end of a row go through the plain routine.
#include "codec/truncated_packed_encoder_avx2.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include <algorithm>
#include <cstddef>

#include "codec/byte_tables_avx2.h"
#include "codec/colour_weights.h"
#include "codec/truncated_packed_encoder.h"
#include "codec/zyuv_formats.h"

namespace {

constexpr unsigned kChunkGroups = 4;
constexpr size_t kGroupStagedBytes = kPixelsPerGroup * kStagedPixelBytes;
constexpr size_t kChunkBytes = kChunkGroups * kGroupStagedBytes;

// A chunk's record, per lane (two groups): bytes 0-7 their luma; the U of
// chunk c's groups at 8 + 2c, their V at 12 + 2c. Output byte p of group g
// takes record byte from[p] (kNone: 0), masked, then shifted.
constexpr int kU = -2;
constexpr int kV = -3;
constexpr int kUAt = 8;
constexpr int kVAt = 12;

template <size_t kGroupBytes>
constexpr ShiftedBytes Term(const int (&from)[kGroupBytes], const int (&mask)[kGroupBytes], int shift, int chunk) {
  ShiftedBytes term{};
  term.shift = shift;
  for (int lane = 0; lane < 2; ++lane) {
    for (int g = 0; g < 2; ++g) {
      for (size_t p = 0; p < kGroupBytes; ++p) {
        const int at = 16 * lane + g * static_cast<int>(kGroupBytes) + static_cast<int>(p);
        const int chroma = from[p] == kU ? kUAt : kVAt;
        const int source = from[p] >= 0 ? from[p] + 4 * g : chroma + 2 * chunk + g;
        term.moves.bytes[at] = static_cast<int8_t>(from[p] == kNone ? kShuffleZero : source);
        term.mask.bytes[at] = static_cast<int8_t>(mask[p]);
      }
    }
    for (int p = 2 * static_cast<int>(kGroupBytes); p < 16; ++p) term.moves.bytes[16 * lane + p] = kShuffleZero;
  }
  return term;
}

template <size_t kTerms>
struct TermList {
  ShiftedBytes terms[kTerms];
};

// Truncated, per group: (V & E0) | Y1 >> 3; (U & E0) | Y0 >> 3;
// (V << 3 & E0) | Y3 >> 3; (U << 3 & E0) | Y2 >> 3.
constexpr TermList<3> TruncatedTerms(int chunk) {
  return {{
      Term<4>({1, 0, 3, 2}, {0xF8, 0xF8, 0xF8, 0xF8}, -3, chunk),
      Term<4>({kV, kU, kNone, kNone}, {0xE0, 0xE0, 0, 0}, 0, chunk),
      Term<4>({kNone, kNone, kV, kU}, {0, 0, 0x1C, 0x1C}, 3, chunk),
  }};
}

constexpr TermList<3> kTruncatedTerms[2] = {TruncatedTerms(0), TruncatedTerms(1)};

// A Truncated term for both chunks of a step at once: each fills eight
// bytes of a lane, so that the first chunk's bytes go to bytes 0-7 and the
// second's to bytes 8-15, and one mask and one shift serve both.
struct PairedTerm {
  ByteTable firstMoves;
  ByteTable secondMoves;
  ByteTable mask;
  int shift;
};

constexpr PairedTerm Paired(const ShiftedBytes& first, const ShiftedBytes& second) {
  PairedTerm term{};
  term.shift = first.shift;
  for (int lane = 0; lane < 2; ++lane) {
    for (int p = 0; p < 8; ++p) {
      const int low = 16 * lane + p, high = low + 8;
      term.firstMoves.bytes[low] = first.moves.bytes[low];
      term.firstMoves.bytes[high] = kShuffleZero;
      term.secondMoves.bytes[low] = kShuffleZero;
      term.secondMoves.bytes[high] = second.moves.bytes[low];
      term.mask.bytes[low] = first.mask.bytes[low];
      term.mask.bytes[high] = second.mask.bytes[low];
    }
  }
  return term;
}

constexpr PairedTerm kTruncatedPairs[3] = {
    Paired(kTruncatedTerms[0].terms[0], kTruncatedTerms[1].terms[0]),
    Paired(kTruncatedTerms[0].terms[1], kTruncatedTerms[1].terms[1]),
    Paired(kTruncatedTerms[0].terms[2], kTruncatedTerms[1].terms[2]),
};

// Luma in two byte multiply-adds per pixel: green's weight split so that
// neither pair of products can saturate 16 bits.
constexpr int kGreenWithRed = 51;
constexpr int kGreenWithBlue = static_cast<int>(kTruncatedPackedLuma.green) - kGreenWithRed;
static_assert((kTruncatedPackedLuma.red + kGreenWithRed) * 255 <= 32767);
static_assert((kTruncatedPackedLuma.blue + kGreenWithBlue) * 255 <= 32767);

// Each lane holds one group: lane 0 loaded from the group's first byte,
// lane 1 from four bytes before it, so no load reaches past the chunk.
constexpr size_t kHighLaneBack = 4;

constexpr int LaneByte(int lane, int pixel, int channel) { return 4 * lane + 3 * pixel + channel; }

// Per pixel red, green, blue, green: the byte pairs of the multiply-adds.
constexpr ByteTable LumaPairs() {
  ByteTable t{};
  for (int lane = 0; lane < 2; ++lane) {
    for (int pixel = 0; pixel < 4; ++pixel) {
      int8_t* at = t.bytes + 16 * lane + 4 * pixel;
      at[0] = static_cast<int8_t>(LaneByte(lane, pixel, 2));
      at[1] = static_cast<int8_t>(LaneByte(lane, pixel, 1));
      at[2] = static_cast<int8_t>(LaneByte(lane, pixel, 0));
      at[3] = static_cast<int8_t>(LaneByte(lane, pixel, 1));
    }
  }
  return t;
}

// The group's four blues, then its four reds, each padded to eight bytes
// for one sum of absolute differences.
constexpr ByteTable BluesThenReds() {
  ByteTable t{};
  for (int lane = 0; lane < 2; ++lane) {
    for (int i = 0; i < 16; ++i) {
      const int pixel = i % 8;
      t.bytes[16 * lane + i] = static_cast<int8_t>(pixel < 4 ? LaneByte(lane, pixel, i < 8 ? 0 : 2) : kShuffleZero);
    }
  }
  return t;
}

// Luma sums of chunk c's two groups at words 2c and 4 + 2c of a lane, to
// words 2c + g and 4 + 2c + g (g the group).
constexpr ByteTable LumaSumsTwice() {
  ByteTable t{};
  for (int i = 0; i < 32; ++i) {
    const int word = (i % 16) / 2 % 4;
    const int source = word / 2 * 2 + word % 2 * 4;
    t.bytes[i] = static_cast<int8_t>(2 * source + i % 2);
  }
  return t;
}

constexpr ByteTable kLumaPairs = LumaPairs();
constexpr ByteTable kBluesThenReds = BluesThenReds();
constexpr ByteTable kLumaSumsTwice = LumaSumsTwice();

// Groups g (lane 0) and g + 2 (lane 1) of a chunk's 48 staged bytes.
VAVIRAVE_AVX2 inline __m256i LoadGroups(const uint8_t* chunk, unsigned g) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + kGroupStagedBytes * g))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + kGroupStagedBytes * (g + 2) - kHighLaneBack)), 1);
}

// 77 R + 150 G + 29 B of each pixel of the two groups, in 32 bits.
VAVIRAVE_AVX2 inline __m256i WeightedSums(__m256i groups) {
  const __m256i weights = _mm256_set1_epi32(static_cast<int>(kTruncatedPackedLuma.red | kGreenWithRed << 8 |
                                                             kTruncatedPackedLuma.blue << 16 |
                                                             static_cast<unsigned>(kGreenWithBlue) << 24));
  const __m256i pairs = _mm256_maddubs_epi16(_mm256_shuffle_epi8(groups, LoadByteTable(kLumaPairs)), weights);
  return _mm256_madd_epi16(pairs, _mm256_set1_epi16(1));
}

// The blue sum of each lane's group in word 0, the red sum in word 4.
VAVIRAVE_AVX2 inline __m256i BlueRedSums(__m256i groups) {
  return _mm256_sad_epu8(_mm256_shuffle_epi8(groups, LoadByteTable(kBluesThenReds)), _mm256_setzero_si256());
}

// (77 R + 150 G + 29 B + 128) >> 8 with bit 0 cleared, as words: lane 0
// holds groups 0 and 1 of the chunk, lane 1 groups 2 and 3.
VAVIRAVE_AVX2 inline __m256i ChunkLuma(__m256i even, __m256i odd) {
  const __m256i sums = _mm256_packus_epi32(WeightedSums(even), WeightedSums(odd));
  return _mm256_and_si256(_mm256_srli_epi16(_mm256_add_epi16(sums, _mm256_set1_epi16(1 << (kTruncatedPackedShift - 1))),
                                            kTruncatedPackedShift),
                          _mm256_set1_epi16(0xFE));
}

constexpr short DiffScale(int scale) { return static_cast<short>(scale << (kTruncatedPackedShift - 1)); }

// Two chunks' samples (48 staged bytes each, read exactly): the luma of
// chunk c in luma[c], a word a pixel, lane 0 holding groups 0 and 1, lane 1
// groups 2 and 3; their colour differences in `diffs`, one byte to a word:
// word k of a lane the U of chunk k / 2's group k % 2, word 4 + k its V.
struct ChunkPairSamples {
  __m256i luma[2];
  __m256i diffs;
};

VAVIRAVE_AVX2 inline ChunkPairSamples Samples(const uint8_t* first, const uint8_t* second) {
  const __m256i groups[4] = {LoadGroups(first, 0), LoadGroups(first, 1), LoadGroups(second, 0), LoadGroups(second, 1)};
  const __m256i luma[2] = {ChunkLuma(groups[0], groups[1]), ChunkLuma(groups[2], groups[3])};
  // Word k of a lane: the blue sum of chunk k / 2's group k % 2; word 4 + k
  // the red sum.
  const __m256i blueRed = _mm256_or_si256(
      _mm256_or_si256(BlueRedSums(groups[0]), _mm256_slli_epi64(BlueRedSums(groups[1]), 16)),
      _mm256_or_si256(_mm256_slli_epi64(BlueRedSums(groups[2]), 32), _mm256_slli_epi64(BlueRedSums(groups[3]), 48)));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lumaSums = _mm256_shuffle_epi8(
      _mm256_or_si256(_mm256_sad_epu8(luma[0], zero), _mm256_slli_epi64(_mm256_sad_epu8(luma[1], zero), 32)),
      LoadByteTable(kLumaSumsTwice));
  const __m256i differenceSums = _mm256_sub_epi16(blueRed, lumaSums);
  // floor(floor(S / 4) x scale / 256) as the high half of 2 floor(S / 4)
  // times 128 scale, which fits a signed word.
  const short blue = DiffScale(kTruncatedPackedChroma.blueScale), red = DiffScale(kTruncatedPackedChroma.redScale);
  const __m256i scales =
      _mm256_setr_epi16(blue, blue, blue, blue, red, red, red, red, blue, blue, blue, blue, red, red, red, red);
  const __m256i diffs = _mm256_and_si256(
      _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_srai_epi16(differenceSums, kTruncatedPackedChroma.meanShift), 1),
                         scales),
      _mm256_set1_epi16(0xFF));
  return {{luma[0], luma[1]}, diffs};
}

struct RecordPair {
  __m256i first;
  __m256i second;
};

// The records of two chunks, as above.
VAVIRAVE_AVX2 inline RecordPair Records(const uint8_t* first, const uint8_t* second) {
  const ChunkPairSamples samples = Samples(first, second);
  return {_mm256_packus_epi16(samples.luma[0], samples.diffs), _mm256_packus_epi16(samples.luma[1], samples.diffs)};
}

VAVIRAVE_AVX2 inline __m256i TruncatedBytes(const RecordPair& records) {
  __m256i out = _mm256_setzero_si256();
  for (const PairedTerm& term : kTruncatedPairs) {
    const __m256i moved = _mm256_or_si256(_mm256_shuffle_epi8(records.first, LoadByteTable(term.firstMoves)),
                                          _mm256_shuffle_epi8(records.second, LoadByteTable(term.secondMoves)));
    out = _mm256_or_si256(out, ShiftWords(_mm256_and_si256(moved, LoadByteTable(term.mask)), term.shift));
  }
  // Lane 0 holds both chunks' first two groups, lane 1 their last two.
  return _mm256_permute4x64_epi64(out, 0xD8);
}

// Two chunks per step, so that their bytes leave in whole vectors; an odd
// last chunk is taken twice and written once. Truncated: eight bytes a lane.
VAVIRAVE_AVX2 void EncodeTruncatedRow(const uint8_t* staged, uint8_t* out, unsigned chunks) {
  constexpr size_t kOutBytes = kChunkGroups * kTruncatedGroupBytes;
  for (unsigned c = 0; c + 2 <= chunks; c += 2, staged += 2 * kChunkBytes, out += 2 * kOutBytes) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), TruncatedBytes(Records(staged, staged + kChunkBytes)));
  }
  if (chunks % 2 != 0) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(TruncatedBytes(Records(staged, staged))));
  }
}

// Packed, per group, from bit pairs of U and V: with F(u, v) = (u & C0) |
// (v >> 2 & 30), byte 1 is F(U, V) | Y0 >> 4, byte 0 (Y0 << 4) | F(U << 2,
// V << 2) >> 4, byte 2 F(U << 4, V << 4) | Y2 >> 4, byte 5 (Y2 << 4) |
// F(U << 6, V << 6) >> 4 (of which only U bit 1 and V bit 1 are kept);
// bytes 3 and 4 are Y1 and Y3. Y0 << 4 and Y2 << 4 as words give bytes 0
// and 1, 5 and 2 whole.
//
// The F terms are computed in four words a group: U << 0, 2, 4, 6 as the
// bytes of two words (U x 1025, U x 16400: the bits that spill into a high
// byte fall below the two bits F reads), then V the same, brought onto them
// by a shift of the group's 64 bits that also moves them right by two.
constexpr ByteTable PackedChromaWords(int chunk) {
  ByteTable t{};
  for (int lane = 0; lane < 2; ++lane) {
    for (int g = 0; g < 2; ++g) {
      for (int b = 0; b < 8; ++b) {
        const int word = (b < 4 ? 0 : 4) + 2 * chunk + g;  // U, then V
        t.bytes[16 * lane + 8 * g + b] = static_cast<int8_t>(2 * word + b % 2);
      }
    }
  }
  return t;
}
constexpr ByteTable kPackedChromaWords[2] = {PackedChromaWords(0), PackedChromaWords(1)};
constexpr ByteTable kPackedSpreads = WordLanes(1 + (1 << 10), (1 << 4) + (1 << 14));
// F's masks, in the words of the U terms; byte 5 keeps U bit 1 and V bit 1.
constexpr ByteTable kPackedUMask = WordLanes(0xC0C0, 0x80C0);
constexpr ByteTable kPackedVMask = WordLanes(0x3030, 0x2030);
// The odd bytes, which take the F terms moved right by four.
constexpr ByteTable kPackedOddBytes = WordLanes(0xFF00);
// Y0 and Y2 times 16, Y1 and Y3 as they are.
constexpr ByteTable kPackedLumaScale = WordLanes(16, 1);

// Output byte p of each lane's group g from byte from[p] of its eight
// (kNone: 0); twelve bytes a lane.
constexpr ByteTable PackedMoves(const int (&from)[kPackedGroupBytes]) {
  ByteTable t{};
  for (int lane = 0; lane < 2; ++lane) {
    for (int i = 0; i < 16; ++i) {
      const int g = i / static_cast<int>(kPackedGroupBytes), p = i % static_cast<int>(kPackedGroupBytes);
      t.bytes[16 * lane + i] = static_cast<int8_t>(g < 2 && from[p] != kNone ? 8 * g + from[p] : kShuffleZero);
    }
  }
  return t;
}
// From the luma words Y0 << 4, Y1, Y2 << 4, Y3.
constexpr ByteTable kPackedLumaMoves = PackedMoves({0, 1, 5, 2, 6, 4});
// From the F terms F(U, V), F(U << 2, V << 2) >> 4, F(U << 4, V << 4),
// F(U << 6, V << 6) >> 4.
constexpr ByteTable kPackedChromaMoves = PackedMoves({1, 0, 2, kNone, kNone, 3});

// Chunk c's twelve bytes a lane, its two groups', as three 32-bit words.
VAVIRAVE_AVX2 inline __m256i PackedBytes(__m256i luma, __m256i diffs, int chunk) {
  const __m256i spread = _mm256_mullo_epi16(_mm256_shuffle_epi8(diffs, LoadByteTable(kPackedChromaWords[chunk])),
                                            LoadByteTable(kPackedSpreads));
  const __m256i terms = _mm256_or_si256(_mm256_and_si256(spread, LoadByteTable(kPackedUMask)),
                                        _mm256_and_si256(_mm256_srli_epi64(spread, 34), LoadByteTable(kPackedVMask)));
  const __m256i chroma = _mm256_blendv_epi8(terms, _mm256_srli_epi16(terms, 4), LoadByteTable(kPackedOddBytes));
  const __m256i scaled = _mm256_mullo_epi16(luma, LoadByteTable(kPackedLumaScale));
  return _mm256_or_si256(_mm256_shuffle_epi8(scaled, LoadByteTable(kPackedLumaMoves)),
                         _mm256_shuffle_epi8(chroma, LoadByteTable(kPackedChromaMoves)));
}

VAVIRAVE_AVX2 inline __m256i PackedWords(__m256i luma, __m256i diffs, int chunk, __m256i order) {
  return _mm256_permutevar8x32_epi32(PackedBytes(luma, diffs, chunk), order);
}

VAVIRAVE_AVX2 void EncodePackedRow(const uint8_t* staged, uint8_t* out, unsigned chunks) {
  constexpr size_t kOutBytes = kChunkGroups * kPackedGroupBytes;
  const __m256i firstOrder = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 0);
  // The second chunk's words 0-1 after the first's six, 2-5 in a vector of their own.
  const __m256i secondOrder = _mm256_setr_epi32(2, 4, 5, 6, 0, 0, 0, 1);
  for (unsigned c = 0; c + 2 <= chunks; c += 2, staged += 2 * kChunkBytes, out += 2 * kOutBytes) {
    const ChunkPairSamples samples = Samples(staged, staged + kChunkBytes);
    const __m256i first = PackedWords(samples.luma[0], samples.diffs, 0, firstOrder);
    const __m256i second = PackedWords(samples.luma[1], samples.diffs, 1, secondOrder);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_blend_epi32(first, second, 0xC0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm256_castsi256_si128(second));
  }
  if (chunks % 2 != 0) {
    const ChunkPairSamples samples = Samples(staged, staged);
    const __m256i words = PackedWords(samples.luma[0], samples.diffs, 0, firstOrder);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(words));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(words, 1));
  }
}

}  // namespace

void EncodeTruncatedPackedAvx2(const uint8_t* rows, size_t rowStride, uint8_t* output, uint16_t width, uint16_t height,
                               uint16_t outputWidth, FormatVariant variant) {
  const unsigned groups = std::min(width, outputWidth) / kPixelsPerGroup;
  const unsigned chunks = groups / kChunkGroups;
  const unsigned rest = groups - chunks * kChunkGroups;
  const size_t groupBytes = variant == FormatVariant::Truncated ? kTruncatedGroupBytes : kPackedGroupBytes;
  // Rows are taken from the last to the first: the output is top-down.
  for (size_t row = height; row-- > 0;) {
    const uint8_t* staged = rows + row * rowStride;
    if (variant == FormatVariant::Truncated) {
      EncodeTruncatedRow(staged, output, chunks);
    } else {
      EncodePackedRow(staged, output, chunks);
    }
    output += groupBytes * kChunkGroups * chunks;
    if (rest != 0) {
      const auto restWidth = static_cast<uint16_t>(kPixelsPerGroup * rest);
      EncodeTruncatedPacked(staged + kChunkBytes * chunks, kChunkBytes, output, restWidth, 1, restWidth, variant);
      output += groupBytes * rest;
    }
  }
}

#endif  // VAVIRAVE_AVX2_TWINS
