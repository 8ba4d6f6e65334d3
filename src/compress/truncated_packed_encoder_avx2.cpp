// AVX2 twin of EncodeTruncatedPacked: sixteen staged pixels (four groups)
// per step in 16-bit lanes, two groups to each 128-bit lane. The luma sum
// fits 16 bits exactly (at most 65408), so the products need no widening.
// The one to three groups at the end of a row go through the plain routine.
#include "compress/truncated_packed_encoder_avx2.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "common/byte_tables_avx2.h"
#include "compress/bgr_words_avx2.h"
#include "compress/truncated_packed_encoder.h"
#include "compress/zyuv_formats.h"

namespace {

using namespace truncated_packed;

constexpr unsigned kChunkGroups = 4;
constexpr size_t kChunkBytes = kChunkGroups * kPixelsPerGroup * kStagedPixelBytes;

// A lane's record bytes: 0-7 the luma of its two groups, 8 and 9 their U,
// 10 and 11 their V. Output byte p of group g takes record byte
// from[g][p] (kNone: 0), masked, then shifted.
constexpr int kNone = -1;
constexpr int kU = 8;
constexpr int kV = 10;

template <size_t kGroupBytes>
constexpr ShiftedBytes Term(const int (&from)[kGroupBytes], const int (&mask)[kGroupBytes],
                            int shift) {
  ShiftedBytes term{};
  term.shift = shift;
  for (int lane = 0; lane < 2; ++lane) {
    for (int g = 0; g < 2; ++g) {
      for (size_t p = 0; p < kGroupBytes; ++p) {
        const int at = 16 * lane + static_cast<int>(g * kGroupBytes + p);
        const int source = from[p] >= kU ? from[p] + g : from[p] + 4 * g;
        term.moves.bytes[at] = static_cast<int8_t>(from[p] == kNone ? kShuffleZero : source);
        term.mask.bytes[at] = static_cast<int8_t>(mask[p]);
      }
    }
    for (size_t p = 2 * kGroupBytes; p < 16; ++p) term.moves.bytes[16 * lane + p] = kShuffleZero;
  }
  return term;
}

// Truncated, per group: (V & E0) | Y1 >> 3; (U & E0) | Y0 >> 3;
// (V << 3 & E0) | Y3 >> 3; (U << 3 & E0) | Y2 >> 3.
constexpr ShiftedBytes kTruncatedTerms[] = {
    Term<4>({1, 0, 3, 2}, {0xF8, 0xF8, 0xF8, 0xF8}, -3),
    Term<4>({kV, kU, kNone, kNone}, {0xE0, 0xE0, 0, 0}, 0),
    Term<4>({kNone, kNone, kV, kU}, {0, 0, 0x1C, 0x1C}, 3),
};

// Packed, per group: (Y0 << 4) | (U >> 2 & 0C) | (V >> 4 & 03);
// (U & C0) | (V >> 2 & 30) | Y0 >> 4; (U << 4 & C0) | (V << 2 & 30) | Y2 >> 4;
// Y1; Y3; (Y2 << 4) | (U << 2 & 08) | (V & 02).
constexpr ShiftedBytes kPackedTerms[] = {
    Term<6>({kNone, kU, kNone, 1, 3, kV}, {0, 0xC0, 0, 0xFF, 0xFF, 0x02}, 0),
    Term<6>({0, kNone, kU, kNone, kNone, 2}, {0x0F, 0, 0x0C, 0, 0, 0x0F}, 4),
    Term<6>({kV, 0, 2, kNone, kNone, kNone}, {0x30, 0xF0, 0xF0, 0, 0, 0}, -4),
    Term<6>({kU, kV, kNone, kNone, kNone, kNone}, {0x30, 0xC0, 0, 0, 0, 0}, -2),
    Term<6>({kNone, kNone, kV, kNone, kNone, kU}, {0, 0, 0x0C, 0, 0, 0x02}, 2),
};

// The records of four groups (48 staged bytes, read exactly), as above.
VAVIRAVE_AVX2 inline __m256i FourRecords(const uint8_t* staged) {
  const auto [blue, green, red] = bgr_words_avx2::LoadBgr16(staged);
  // (77 R + 150 G + 29 B + 128) >> 8, with bit 0 cleared.
  const auto weight = [](unsigned w) { return static_cast<short>(w); };
  const __m256i weighted = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(red, _mm256_set1_epi16(weight(kRedWeight))),
                       _mm256_mullo_epi16(green, _mm256_set1_epi16(weight(kGreenWeight)))),
      _mm256_add_epi16(_mm256_mullo_epi16(blue, _mm256_set1_epi16(weight(kBlueWeight))),
                       _mm256_set1_epi16(weight(1u << (kWeightShift - 1)))));
  const __m256i luma =
      _mm256_and_si256(_mm256_srli_epi16(weighted, kWeightShift), _mm256_set1_epi16(0xFE));
  const __m256i ones = _mm256_set1_epi16(1);
  // Per lane: the blue sums of its two groups, then the red sums.
  const __m256i sums = _mm256_hadd_epi32(_mm256_madd_epi16(_mm256_sub_epi16(blue, luma), ones),
                                         _mm256_madd_epi16(_mm256_sub_epi16(red, luma), ones));
  // floor(floor(S / 4) x scale / 256), both shifts arithmetic.
  const __m256i scales =
      _mm256_setr_epi32(kBlueDiffScale, kBlueDiffScale, kRedDiffScale, kRedDiffScale,
                        kBlueDiffScale, kBlueDiffScale, kRedDiffScale, kRedDiffScale);
  const __m256i diffs = _mm256_srai_epi32(
      _mm256_mullo_epi32(_mm256_srai_epi32(sums, kGroupMeanShift), scales), kWeightShift);
  const __m256i diffBytes =
      _mm256_and_si256(_mm256_packs_epi32(diffs, diffs), _mm256_set1_epi16(0xFF));
  return _mm256_packus_epi16(luma, diffBytes);
}

VAVIRAVE_AVX2 void EncodeTruncatedRow(const uint8_t* staged, uint8_t* out, unsigned chunks) {
  for (unsigned c = 0; c < chunks;
       ++c, staged += kChunkBytes, out += kChunkGroups * kTruncatedGroupBytes) {
    const __m256i packed =
        _mm256_permute4x64_epi64(CombineShiftedBytes(FourRecords(staged), kTruncatedTerms), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
  }
}

VAVIRAVE_AVX2 void EncodePackedRow(const uint8_t* staged, uint8_t* out, unsigned chunks) {
  for (unsigned c = 0; c < chunks;
       ++c, staged += kChunkBytes, out += kChunkGroups * kPackedGroupBytes) {
    const __m256i packed = CombineShiftedBytes(FourRecords(staged), kPackedTerms);
    // Twelve bytes per lane: the second lane's overwrite the first's spare four.
    const __m128i second = _mm256_extracti128_si256(packed, 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 12), second);
    const auto last = static_cast<uint32_t>(_mm_extract_epi32(second, 2));
    std::memcpy(out + 20, &last, sizeof last);
  }
}

}  // namespace

void EncodeTruncatedPackedAvx2(uint8_t* staging, uint8_t* output, uint16_t width, uint16_t height,
                               uint16_t outputWidth, uint8_t variant) {
  const unsigned groups = std::min(width, outputWidth) / kPixelsPerGroup;
  const unsigned chunks = groups / kChunkGroups;
  const unsigned rest = groups - chunks * kChunkGroups;
  const size_t groupBytes = variant == Truncated ? kTruncatedGroupBytes : kPackedGroupBytes;
  const size_t stride = size_t{width} * kStagedPixelBytes;
  // Staged rows are taken from the last to the first: the output is top-down.
  for (size_t row = height; row-- > 0;) {
    uint8_t* staged = staging + row * stride;
    if (variant == Truncated) {
      EncodeTruncatedRow(staged, output, chunks);
    } else {
      EncodePackedRow(staged, output, chunks);
    }
    output += groupBytes * kChunkGroups * chunks;
    if (rest != 0) {
      const auto restWidth = static_cast<uint16_t>(kPixelsPerGroup * rest);
      EncodeTruncatedPacked(staged + kChunkBytes * chunks, output, restWidth, 1, restWidth,
                            variant);
      output += groupBytes * rest;
    }
  }
}

#endif  // VAVIRAVE_AVX2_TWINS
