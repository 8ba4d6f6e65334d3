// AVX2 twins of the frame decoders. Vector code forms the table indices
// (the Compressed running sums as prefix sums over a vector of steps) and
// plain loads read the table; the unpackers are byte shuffles. Groups that
// do not fill a whole vector go through a small copy on the stack or the
// plain routine, so that nothing is read or written outside the caller's
// buffers.
#include "decompress/frame_decoders_avx2.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "common/byte_tables_avx2.h"
#include "compress/zyuv_formats.h"
#include "decompress/frame_decoders.h"

namespace {

// Byte shuffles and masks for groups of 8 output bytes (4 unpacked words),
// two groups per 128-bit lane.
constexpr int kNone = -1;

// Output byte p of every group takes source byte from[p] of its group (kNone
// gives 0). Groups are inBytes apart; the second lane's groups start at
// byte secondLaneStart of the lane's own 16 source bytes.
constexpr ByteTable Moves(const int (&from)[8], int inBytes, int secondLaneStart) {
  ByteTable table{};
  for (int lane = 0; lane < 2; ++lane) {
    for (int group = 0; group < 2; ++group) {
      for (int p = 0; p < 8; ++p) {
        const int source = lane * secondLaneStart + group * inBytes + from[p];
        table.bytes[16 * lane + 8 * group + p] =
            static_cast<int8_t>(from[p] == kNone ? kShuffleZero : source);
      }
    }
  }
  return table;
}

constexpr ByteTable Masks(const int (&mask)[8]) {
  ByteTable table{};
  for (int i = 0; i < 32; ++i) table.bytes[i] = static_cast<int8_t>(mask[i % 8]);
  return table;
}

// Sixteen words, in order, from two vectors of eight 16-bit values in 32-bit lanes.
VAVIRAVE_AVX2 inline __m256i PackWords(__m256i first, __m256i second) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), 0xD8);
}

// The table reads, one per pixel, from indices that the vector code has
// laid out first. This is plain code on purpose (no gather instruction):
// scalar loads read the table faster, and with the indices computed a batch
// ahead, the reads do not wait on the vector work. `count` is a whole
// number of groups; a group's four pixels go out in one store.
void LookUp(uint8_t* out, const uint16_t* table, const uint16_t* indices, size_t count) {
  for (size_t k = 0; k < count; k += kPixelsPerGroup) {
    const uint64_t pixels = uint64_t{table[indices[k]]} | uint64_t{table[indices[k + 1]]} << 16 |
                            uint64_t{table[indices[k + 2]]} << 32 |
                            uint64_t{table[indices[k + 3]]} << 48;
    std::memcpy(out + 2 * k, &pixels, sizeof pixels);
  }
}

VAVIRAVE_AVX2 inline void StoreIndices(uint16_t* indices, __m256i sixteen) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(indices), sixteen);
}

// Rows are decoded in batches of this many groups: their indices first, then the reads.
constexpr uint32_t kBatchGroups = 16;
constexpr uint32_t kBatchPixels = kBatchGroups * kPixelsPerGroup;

// --- Compressed -----------------------------------------------------------

// The running samples of a row: every byte of `y` the luma, bytes 0-3 of
// `uv` U and bytes 4-7 V.
struct CompressedRun {
  __m128i y;
  __m128i uv;
};

struct CompressedDeltas {
  __m128i luma;
  __m128i chroma;
};

// Four groups (12 bytes of `in`, which must hold 16) to the table indices
// of their 16 pixels.
VAVIRAVE_AVX2 inline void DecodeFourGroups(const uint8_t* in, uint16_t* indices,
                                           const CompressedDeltas& deltas, CompressedRun& run,
                                           bool first) {
  const __m128i nibbleMask = _mm_set1_epi8(0x0F);
  const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  // Luma codes: low nibbles of bytes 0, 1 and 2 of each group, then the high nibble of byte 2.
  const __m128i lumaBytes =
      _mm_shuffle_epi8(src, _mm_setr_epi8(0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 11, 11));
  const __m128i lumaCodes = _mm_blendv_epi8(
      _mm_and_si128(lumaBytes, nibbleMask), _mm_and_si128(_mm_srli_epi16(lumaBytes, 4), nibbleMask),
      _mm_setr_epi8(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1));
  __m128i y = _mm_shuffle_epi8(deltas.luma, lumaCodes);
  // A row's first group holds Y0, U and V as absolute values: no steps of their own.
  const __m128i all = _mm_set1_epi8(-1);
  if (first) y = _mm_and_si128(y, _mm_insert_epi8(all, 0, 0));
  y = _mm_add_epi8(y, _mm_slli_si128(y, 1));
  y = _mm_add_epi8(y, _mm_slli_si128(y, 2));
  y = _mm_add_epi8(y, _mm_slli_si128(y, 4));
  y = _mm_add_epi8(y, _mm_slli_si128(y, 8));
  y = _mm_add_epi8(y, run.y);
  run.y = _mm_shuffle_epi8(y, _mm_set1_epi8(15));

  // Chroma codes: the high nibbles of bytes 0 (U) and 1 (V) of each group.
  const __m128i chromaBytes =
      _mm_shuffle_epi8(src, _mm_setr_epi8(0, 3, 6, 9, 1, 4, 7, 10, -1, -1, -1, -1, -1, -1, -1, -1));
  __m128i uv =
      _mm_shuffle_epi8(deltas.chroma, _mm_and_si128(_mm_srli_epi16(chromaBytes, 4), nibbleMask));
  if (first) uv = _mm_and_si128(uv, _mm_insert_epi8(_mm_insert_epi8(all, 0, 0), 0, 4));
  // Prefix sums within each 32-bit lane: U in lane 0, V in lane 1.
  uv = _mm_add_epi8(uv, _mm_slli_epi32(uv, 8));
  uv = _mm_add_epi8(uv, _mm_slli_epi32(uv, 16));
  uv = _mm_add_epi8(uv, run.uv);
  run.uv =
      _mm_shuffle_epi8(uv, _mm_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, -1, -1, -1, -1, -1, -1, -1, -1));

  // Offset-128 chroma to the five top bits of its two's complement.
  const __m128i top5 =
      _mm_and_si128(_mm_srli_epi16(_mm_xor_si128(uv, _mm_set1_epi8(-128)), 3), _mm_set1_epi8(0x1F));
  const __m128i u =
      _mm_shuffle_epi8(top5, _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3));
  const __m128i v =
      _mm_shuffle_epi8(top5, _mm_setr_epi8(4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7));
  const __m256i lumaIndex =
      _mm256_slli_epi16(_mm256_and_si256(_mm256_cvtepu8_epi16(y), _mm256_set1_epi16(0xF8)), 7);
  const __m256i index = _mm256_or_si256(
      lumaIndex,
      _mm256_or_si256(_mm256_slli_epi16(_mm256_cvtepu8_epi16(u), 5), _mm256_cvtepu8_epi16(v)));
  StoreIndices(indices, index);
}

constexpr uint32_t kChunkGroups = 4;
// Whole-vector loads stay inside the row while 16 of its bytes remain.
constexpr uint32_t kLoadBytes = 16;

VAVIRAVE_AVX2 void DecodeCompressedRow(uint8_t* out, const uint8_t* in, uint32_t groups,
                                       const uint16_t* table, const CompressedDeltas& deltas) {
  // The first group holds Y0, U and V as absolute top nibbles.
  const auto u = static_cast<char>(in[0] & 0xF0);
  const auto v = static_cast<char>(in[1] & 0xF0);
  CompressedRun run{_mm_set1_epi8(static_cast<char>(in[0] << 4)),
                    _mm_setr_epi8(u, u, u, u, v, v, v, v, 0, 0, 0, 0, 0, 0, 0, 0)};
  static_assert(kBatchGroups % kChunkGroups == 0, "chunks do not straddle batches");
  uint16_t indices[kBatchPixels];
  for (uint32_t batch = 0; batch < groups; batch += kBatchGroups) {
    const uint32_t end = std::min(groups, batch + kBatchGroups);
    uint32_t g = batch;
    for (; g < end && kCompressedGroupBytes * (groups - g) >= kLoadBytes; g += kChunkGroups) {
      DecodeFourGroups(in + kCompressedGroupBytes * g, indices + 4 * (g - batch), deltas, run,
                       g == 0);
    }
    // The row's last groups through a copy; a partial chunk is always the last.
    for (; g < end; g += kChunkGroups) {
      uint8_t codes[kLoadBytes] = {};
      std::memcpy(codes, in + kCompressedGroupBytes * g,
                  kCompressedGroupBytes * std::min(kChunkGroups, groups - g));
      DecodeFourGroups(codes, indices + 4 * (g - batch), deltas, run, g == 0);
    }
    LookUp(out + 8 * batch, table, indices, 4 * (end - batch));
  }
}

// --- Truncated and Packed unpacking --------------------------------------

// Truncated: Y bits 7-3 in the low five bits of each code, chroma nibble bits
// gathered from the top three bits of the four codes (words Y, nibble << 4).
constexpr ShiftedBytes kTruncatedTerms[] = {
    {Moves({1, kNone, 0, kNone, 3, kNone, 2, kNone}, 4, 8),
     Masks({0x1F, 0, 0x1F, 0, 0x1F, 0, 0x1F, 0}), 3},
    // The chroma nibbles of words 0 to 2, term by term of the same shift.
    {Moves({kNone, 1, kNone, 0, kNone, kNone, kNone, kNone}, 4, 8),
     Masks({0, 0xC0, 0, 0x20, 0, 0, 0, 0}), 0},
    {Moves({kNone, 0, kNone, kNone, kNone, kNone, kNone, kNone}, 4, 8),
     Masks({0, 0xC0, 0, 0, 0, 0, 0, 0}), -2},
    {Moves({kNone, kNone, kNone, 1, kNone, kNone, kNone, kNone}, 4, 8),
     Masks({0, 0, 0, 0x20, 0, 0, 0, 0}), 2},
    {Moves({kNone, kNone, kNone, 3, kNone, 2, kNone, kNone}, 4, 8),
     Masks({0, 0, 0, 0x80, 0, 0x60, 0, 0}), -1},
    {Moves({kNone, kNone, kNone, 2, kNone, kNone, kNone, kNone}, 4, 8),
     Masks({0, 0, 0, 0x80, 0, 0, 0, 0}), -3},
    {Moves({kNone, kNone, kNone, kNone, kNone, 3, kNone, kNone}, 4, 8),
     Masks({0, 0, 0, 0, 0, 0x60, 0, 0}), 1},
};

constexpr size_t kTruncatedChunkBytes = 16;

VAVIRAVE_AVX2 void UnpackTruncatedGroups(const uint8_t* in, uint16_t* out, size_t chunks) {
  for (size_t c = 0; c < chunks; ++c, in += kTruncatedChunkBytes, out += 16) {
    const __m256i source =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        CombineShiftedBytes(source, kTruncatedTerms));
  }
}

// Packed: each unpacked byte is a stored byte, or the low byte of a pair of
// stored bytes shifted right by four (one nibble of each).
constexpr ByteTable kPackedPairs = Moves({0, 1, 1, 0, 5, 2, 5, 5}, 6, 0);
constexpr ByteTable kPackedStored = Moves({kNone, 1, 3, kNone, kNone, 2, 4, kNone}, 6, 0);
constexpr int kPairsLow[8] = {0, kNone, kNone, 2, 4, kNone, kNone, 6};
constexpr ByteTable kPackedShifted = Moves(kPairsLow, 8, 0);

// Four groups take 24 bytes; the two 16-byte loads read 28.
constexpr size_t kPackedChunkBytes = 24;
constexpr size_t kPackedChunkReads = 28;

VAVIRAVE_AVX2 void UnpackPackedGroups(const uint8_t* in, uint16_t* out, size_t chunks) {
  for (size_t c = 0; c < chunks; ++c, in += kPackedChunkBytes, out += 16) {
    const __m256i source = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
    const __m256i pairs =
        _mm256_srli_epi16(_mm256_shuffle_epi8(source, LoadByteTable(kPackedPairs)), 4);
    const __m256i words =
        _mm256_or_si256(_mm256_shuffle_epi8(source, LoadByteTable(kPackedStored)),
                        _mm256_shuffle_epi8(pairs, LoadByteTable(kPackedShifted)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), words);
  }
}

// --- Conversion of unpacked words ------------------------------------------

// The table indices of eight unpacked words (two groups). Each word adds
// twice its share of the group's chroma index, by its place in the group
// (pixel 3 has none); the shares have no bit in common.
VAVIRAVE_AVX2 inline __m256i EightIndices(__m128i words) {
  const __m256i w = _mm256_cvtepu16_epi32(words);
  const __m256i nibble = _mm256_srli_epi32(w, 12);
  const __m256i uShare = _mm256_sllv_epi32(
      _mm256_and_si256(nibble, _mm256_setr_epi32(0xC, 0xC, 0x8, 0, 0xC, 0xC, 0x8, 0)),
      _mm256_setr_epi32(7, 5, 3, 0, 7, 5, 3, 0));
  const __m256i vShare =
      _mm256_sllv_epi32(_mm256_and_si256(nibble, _mm256_setr_epi32(3, 3, 2, 0, 3, 3, 2, 0)),
                        _mm256_setr_epi32(4, 2, 0, 0, 4, 2, 0, 0));
  // Each 128-bit lane is one group: fold its four shares into every word.
  __m256i twice = _mm256_or_si256(uShare, vShare);
  twice = _mm256_or_si256(twice, _mm256_shuffle_epi32(twice, 0xB1));
  twice = _mm256_or_si256(twice, _mm256_shuffle_epi32(twice, 0x4E));
  const __m256i lumaIndex = _mm256_slli_epi32(_mm256_and_si256(w, _mm256_set1_epi32(0xF8)), 7);
  return _mm256_or_si256(lumaIndex, _mm256_srli_epi32(twice, 1));
}

VAVIRAVE_AVX2 void ConvertUnpackedRow(uint8_t* out, const uint16_t* in, uint32_t groups,
                                      const uint16_t* table) {
  const uint32_t whole = groups - groups % kChunkGroups;
  uint16_t indices[kBatchPixels];
  for (uint32_t batch = 0; batch < whole; batch += kBatchGroups) {
    const uint32_t end = std::min(whole, batch + kBatchGroups);
    for (uint32_t g = batch; g < end; g += kChunkGroups) {
      const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * g));
      const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * g + 8));
      StoreIndices(indices + 4 * (g - batch), PackWords(EightIndices(first), EightIndices(second)));
    }
    LookUp(out + 8 * batch, table, indices, 4 * (end - batch));
  }
  // One to three groups left: the plain routine, as a frame of one row.
  if (whole < groups) {
    const auto width = static_cast<uint16_t>(kPixelsPerGroup * (groups - whole));
    ConvertUnpackedFrame(out + 8 * whole, in + 4 * whole, table, width, 1, 2u * width);
  }
}

}  // namespace

void DecodeCompressedFrameAvx2(uint8_t* destination, const uint8_t* source, const uint16_t* table,
                               uint16_t width, uint16_t height) {
  const uint32_t groups = width / kPixelsPerGroup;
  if (groups == 0 || height == 0) return;
  // The frame carries its own step tables; they are used as found.
  const CompressedDeltas deltas{
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + kLumaDeltasOffset)),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + kChromaDeltasOffset))};
  const size_t rowBytes = size_t{kCompressedGroupBytes} * groups;
  const size_t stride = BitmapStride16(width);
  const uint8_t* rows = source + kCompressedHeaderBytes;
  for (size_t r = 0; r < height; ++r) {
    DecodeCompressedRow(destination + r * stride, rows + (height - 1 - r) * rowBytes, groups, table,
                        deltas);
  }
}

void UnpackTruncatedFrameAvx2(const uint8_t* source, uint16_t* destination, uint16_t width,
                              uint16_t height) {
  const size_t groups = size_t{width / kPixelsPerGroup} * height;
  const size_t chunks = groups / kChunkGroups;
  UnpackTruncatedGroups(source, destination, chunks);
  const size_t done = chunks * kChunkGroups;
  const auto rest = static_cast<uint16_t>(kPixelsPerGroup * (groups - done));
  UnpackTruncatedFrame(source + kTruncatedGroupBytes * done, destination + kPixelsPerGroup * done,
                       rest, 1);
}

void UnpackPackedFrameAvx2(const uint8_t* source, uint16_t* destination, uint16_t width,
                           uint16_t height) {
  const size_t groups = size_t{width / kPixelsPerGroup} * height;
  const size_t bytes = kPackedGroupBytes * groups;
  const size_t chunks =
      bytes < kPackedChunkReads ? 0 : (bytes - kPackedChunkReads) / kPackedChunkBytes + 1;
  UnpackPackedGroups(source, destination, chunks);
  const size_t done = chunks * kChunkGroups;
  const auto rest = static_cast<uint16_t>(kPixelsPerGroup * (groups - done));
  UnpackPackedFrame(source + kPackedGroupBytes * done, destination + kPixelsPerGroup * done, rest,
                    1);
}

void ConvertUnpackedFrameAvx2(uint8_t* destination, const uint16_t* source, const uint16_t* table,
                              uint16_t width, uint16_t height, uint32_t sourceRowBytes) {
  const uint32_t groups = width / kPixelsPerGroup;
  if (groups == 0 || height == 0) return;
  const size_t sourceRowWords = sourceRowBytes / sizeof(uint16_t);
  const size_t stride = BitmapStride16(width);
  for (size_t r = 0; r < height; ++r) {
    ConvertUnpackedRow(destination + r * stride, source + (height - 1 - r) * sourceRowWords, groups,
                       table);
  }
}

#endif  // VAVIRAVE_AVX2_TWINS
