// AVX2 twins of the frame decoders. Vector code forms the table indices
// (the Compressed running sums as prefix sums over a vector of steps; the
// Truncated and Packed words by byte shuffles, never stored) and computes
// the table's entries at them. Groups that do not fill a whole vector go
// through small copies on the stack, so that nothing is read or written
// outside the caller's buffers.
#include "codec/frame_decoders_avx2.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "codec/byte_tables_avx2.h"
#include "codec/compressed_sums_avx2.h"
#include "codec/frame_decoders.h"
#include "codec/yuv_to_rgb_avx2.h"
#include "codec/zyuv_formats.h"

namespace {

// Groups go four at a time (16 pixels, 32 output bytes) while a whole
// vector load stays inside the frame; the rest of the row through small
// copies on the stack.
constexpr uint32_t kChunkGroups = 4;
constexpr uint32_t kChunkPixels = kChunkGroups * kPixelsPerGroup;

VAVIRAVE_AVX2 inline void StorePixels(uint8_t* out, __m256i pixels) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), pixels);
}

// The chunks of a row whose loads stay inside the frame: a load may read
// past the row into the next stored one, never past the frame's end.
constexpr uint32_t WholeChunks(uint32_t groups, size_t readable, unsigned groupBytes, unsigned readBytes) {
  const size_t chunksRead = readable < readBytes ? 0 : (readable - readBytes) / (kChunkGroups * groupBytes) + 1;
  return static_cast<uint32_t>(std::min<size_t>(groups / kChunkGroups, chunksRead));
}

// --- Compressed -----------------------------------------------------------

// Two rows side by side, one in each 128-bit lane: the running sums are the
// costly part, and each lane's prefix sums are as cheap as one row's.

using compressed_sums_avx2::Samples;
using compressed_sums_avx2::Steps;

// The pixels of four groups of each row.
struct PixelPair {
  __m256i first;
  __m256i second;
};

VAVIRAVE_AVX2 inline __m256i Bytes(int8_t value) { return _mm256_set1_epi8(value); }

VAVIRAVE_AVX2 inline __m256i BothLanes(const uint8_t* sixteen) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sixteen)));
}

// The chroma terms of four groups of each row, from their two's-complement
// samples (U in bytes 0-3, V in 4-7 of each lane): words 0-3 the blue terms,
// 4-7 the red ones. A group's four pixels share them, so they are computed
// once for the group rather than in every pixel's lane.
VAVIRAVE_AVX2 inline __m256i ChromaTerms(__m256i twosComplement) {
  const __m256i k1024 = yuv_to_rgb_avx2::SignedTop5(_mm256_unpacklo_epi8(_mm256_setzero_si256(), twosComplement));
  return yuv_to_rgb_avx2::ChromaTerm(k1024, yuv_to_rgb_avx2::kBlueRedFromUv);
}

// A group's blue and red terms to its four pixels' lanes (groups 0 and 1
// in the low lane, 2 and 3 in the high one).
constexpr ByteTable kSpreadBlue = GroupMoves({0, 1, 0, 1, 0, 1, 0, 1}, 2, 4);
constexpr ByteTable kSpreadRed = GroupMoves({8, 9, 8, 9, 8, 9, 8, 9}, 2, 4);

// 16 pixels from a lane of running luma and both lanes holding its row's terms.
VAVIRAVE_AVX2 inline __m256i CompressedPixels(__m128i luma, __m256i terms) {
  return yuv_to_rgb_avx2::Rgb555FromTerms(_mm256_cvtepu8_epi16(luma),
                                          _mm256_shuffle_epi8(terms, LoadByteTable(kSpreadBlue)),
                                          _mm256_shuffle_epi8(terms, LoadByteTable(kSpreadRed)));
}

// Four groups of each row (12 bytes at each of `first` and `second`, which
// must hold 16).
VAVIRAVE_AVX2 inline PixelPair DecodeFourGroups(const uint8_t* first, const uint8_t* second, const Steps& steps,
                                                Samples& run, bool rowStart) {
  const __m256i codes = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), 1);
  const Samples samples = compressed_sums_avx2::FourGroups(codes, steps, run, rowStart);
  // Offset-128 chroma: flipping the top bit gives the two's complement.
  const __m256i terms = ChromaTerms(_mm256_xor_si256(samples.uv, Bytes(-128)));
  return {CompressedPixels(_mm256_castsi256_si128(samples.y), _mm256_permute2x128_si256(terms, terms, 0x00)),
          CompressedPixels(_mm256_extracti128_si256(samples.y, 1), _mm256_permute2x128_si256(terms, terms, 0x11))};
}

constexpr unsigned kCompressedReadBytes = 16;

// Two rows of `groups` groups, the frame's rows ending at `end`; `second`
// may be `first` again, with `secondOut` the same row of the bitmap.
VAVIRAVE_AVX2 void DecodeCompressedRows(uint8_t* firstOut, uint8_t* secondOut, const uint8_t* first,
                                        const uint8_t* second, const uint8_t* end, uint32_t groups,
                                        const Steps& steps) {
  using compressed_sums_avx2::RowStartChroma;
  using compressed_sums_avx2::RowStartLuma;
  Samples run{_mm256_setr_m128i(RowStartLuma(first), RowStartLuma(second)),
              _mm256_setr_m128i(RowStartChroma(first), RowStartChroma(second))};
  const size_t readable = static_cast<size_t>(end - std::max(first, second));
  const uint32_t whole = kChunkGroups * WholeChunks(groups, readable, kCompressedGroupBytes, kCompressedReadBytes);
  uint32_t g = 0;
  for (; g < whole; g += kChunkGroups) {
    const size_t at = size_t{kCompressedGroupBytes} * g;
    const PixelPair pixels = DecodeFourGroups(first + at, second + at, steps, run, g == 0);
    StorePixels(firstOut + 2 * kPixelsPerGroup * g, pixels.first);
    StorePixels(secondOut + 2 * kPixelsPerGroup * g, pixels.second);
  }
  // The last chunks: the loads above would pass the frame's end.
  for (; g < groups; g += kChunkGroups) {
    const uint32_t count = std::min(kChunkGroups, groups - g);
    const size_t at = size_t{kCompressedGroupBytes} * g;
    uint8_t codes[2][kCompressedReadBytes] = {};
    std::memcpy(codes[0], first + at, kCompressedGroupBytes * count);
    std::memcpy(codes[1], second + at, kCompressedGroupBytes * count);
    alignas(32) uint16_t pixels[2][kChunkPixels];
    const PixelPair decoded = DecodeFourGroups(codes[0], codes[1], steps, run, g == 0);
    StorePixels(reinterpret_cast<uint8_t*>(pixels[0]), decoded.first);
    StorePixels(reinterpret_cast<uint8_t*>(pixels[1]), decoded.second);
    std::memcpy(firstOut + 2 * kPixelsPerGroup * g, pixels[0], 2 * kPixelsPerGroup * count);
    std::memcpy(secondOut + 2 * kPixelsPerGroup * g, pixels[1], 2 * kPixelsPerGroup * count);
  }
}

// --- Truncated and Packed ------------------------------------------------

// The pixels' luma and chroma come straight from the stored bits, without
// the unpacked words: luma from one or two bytes in a pixel's lane, the
// chroma bits of a group moved to bits 15-11 of its four lanes.

// Truncated: Y bits 7-3 in the low five bits of bytes 1, 0, 3, 2; U bits
// 7-5 in byte 1 and 4-3 in byte 3, V likewise in bytes 0 and 2.
constexpr ByteTable kTruncatedLuma = GroupMoves({1, kNone, 0, kNone, 3, kNone, 2, kNone}, 4, 8);
constexpr ByteTable kTruncatedU = GroupMoves({3, 1, 3, 1, 3, 1, 3, 1}, 4, 8);
constexpr ByteTable kTruncatedV = GroupMoves({2, 0, 2, 0, 2, 0, 2, 0}, 4, 8);
constexpr unsigned kTruncatedReadBytes = 16;

// Bits of every lane moved left (right when negative), then masked.
template <int kShift, int kMask>
VAVIRAVE_AVX2 inline __m256i Bits(__m256i lanes) {
  const __m256i moved = kShift >= 0 ? _mm256_slli_epi16(lanes, kShift) : _mm256_srli_epi16(lanes, -kShift);
  return _mm256_and_si256(moved, _mm256_set1_epi16(static_cast<short>(kMask)));
}

// A lane of (bits 7-5 in its high byte, bits 4-3 in bits 7-6 of its low one).
VAVIRAVE_AVX2 inline __m256i TruncatedChroma(__m256i lanes) {
  return _mm256_or_si256(Bits<0, 0xE000>(lanes), Bits<5, 0x1800>(lanes));
}

VAVIRAVE_AVX2 inline __m256i TruncatedPixels(const uint8_t* in) {
  const __m256i source =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
  const __m256i luma = _mm256_slli_epi16(_mm256_shuffle_epi8(source, LoadByteTable(kTruncatedLuma)), 3);
  return yuv_to_rgb_avx2::Rgb555(
      luma, TruncatedChroma(_mm256_shuffle_epi8(source, LoadByteTable(kTruncatedU))),
      TruncatedChroma(_mm256_shuffle_epi8(source, LoadByteTable(kTruncatedV))));
}

// Packed (bytes s0-s5): the luma of pixels 0 and 2 is bits 11-4 of s1:s0
// and s2:s5, of pixels 1 and 3 the bytes s3 and s4. U is s1 bits 7-6, s0
// bits 3-2, s2 bit 7; V is s1 bits 5-4, s0 bits 1-0, s2 bit 5.
constexpr ByteTable kPackedLuma = GroupMoves({0, 1, 3, kNone, 5, 2, 4, kNone}, 6, 0);
constexpr ByteTable kPackedFirstWord = GroupMoves({0, 1, 0, 1, 0, 1, 0, 1}, 6, 0);
constexpr ByteTable kPackedThirdByte = GroupMoves({kNone, 2, kNone, 2, kNone, 2, kNone, 2}, 6, 0);
// Four groups take 24 bytes; the two 16-byte loads read 28.
constexpr unsigned kPackedReadBytes = 28;

VAVIRAVE_AVX2 inline __m256i PackedPixels(const uint8_t* in) {
  const __m256i source = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
  const __m256i pairs = _mm256_shuffle_epi8(source, LoadByteTable(kPackedLuma));
  const __m256i luma = _mm256_blend_epi16(_mm256_srli_epi16(pairs, 4), pairs, 0xAA);
  const __m256i first = _mm256_shuffle_epi8(source, LoadByteTable(kPackedFirstWord));
  const __m256i third = _mm256_shuffle_epi8(source, LoadByteTable(kPackedThirdByte));
  // A multiply moves the s0 bits up to bits 13-12 while the s1 bits stay or
  // move by two (the copies that land elsewhere fall below bit 11 or off the
  // top); bits below 11 are not read.
  const __m256i u = _mm256_or_si256(
      _mm256_mullo_epi16(_mm256_and_si256(first, _mm256_set1_epi16(static_cast<short>(0xC00C))),
                         _mm256_set1_epi16(1 + (1 << 10))),
      _mm256_srli_epi16(third, 4));
  const __m256i v = _mm256_or_si256(
      _mm256_mullo_epi16(_mm256_and_si256(first, _mm256_set1_epi16(0x3003)),
                         _mm256_set1_epi16((1 << 2) + (1 << 12))),
      Bits<-2, 0x0800>(third));
  return yuv_to_rgb_avx2::Rgb555(luma, u, v);
}

// A Truncated or Packed frame, one row at a time: kPixels gives the 16
// pixels of four groups and may read kReadBytes.
template <unsigned kGroupBytes, unsigned kReadBytes, __m256i (*kPixels)(const uint8_t*)>
VAVIRAVE_AVX2 void DecodeRows(uint8_t* destination, const uint8_t* source, uint16_t width, uint16_t height) {
  const uint32_t groups = width / kPixelsPerGroup;
  const size_t rowBytes = size_t{kGroupBytes} * groups;
  const size_t stride = BitmapStride16(width);
  // Bitmap rows from the top down: the frame's stored rows in their order,
  // read forwards (see DecodeCompressedRowPairs).
  for (size_t r = height; r-- > 0;) {
    uint8_t* out = destination + r * stride;
    const uint8_t* in = source + (height - 1 - r) * rowBytes;
    const size_t readable = (r + 1) * rowBytes;
    const uint32_t whole = kChunkGroups * WholeChunks(groups, readable, kGroupBytes, kReadBytes);
    uint32_t g = 0;
    for (; g < whole; g += kChunkGroups) StorePixels(out + 2 * kPixelsPerGroup * g, kPixels(in + kGroupBytes * g));
    // The last chunks: the loads above would pass the frame's end.
    for (; g < groups; g += kChunkGroups) {
      const uint32_t count = std::min(kChunkGroups, groups - g);
      uint8_t codes[kReadBytes] = {};
      std::memcpy(codes, in + kGroupBytes * g, kGroupBytes * count);
      alignas(32) uint16_t pixels[kChunkPixels];
      StorePixels(reinterpret_cast<uint8_t*>(pixels), kPixels(codes));
      std::memcpy(out + 2 * kPixelsPerGroup * g, pixels, 2 * kPixelsPerGroup * count);
    }
  }
}

VAVIRAVE_AVX2 void DecodeCompressedRowPairs(uint8_t* destination, const uint8_t* source, uint16_t width,
                                            uint16_t height) {
  const uint32_t groups = width / kPixelsPerGroup;
  if (groups == 0 || height == 0) return;
  // The frame carries its own step tables; they are used as found.
  const Steps steps{BothLanes(source + kLumaDeltasOffset), BothLanes(source + kChromaDeltasOffset)};
  const size_t rowBytes = size_t{kCompressedGroupBytes} * groups;
  const size_t stride = BitmapStride16(width);
  const uint8_t* rows = source + kCompressedHeaderBytes;
  // Stored rows run top-down, the bitmap bottom-up; an odd last row is
  // decoded twice over. The pairs go in the stored order, so that the frame
  // is read forwards, as the processor's prefetching follows it: read
  // backwards, a frame that is not in the cache (1080p) decodes a third
  // slower.
  for (size_t pair = (height + 1u) / 2u; pair-- > 0;) {
    const size_t r = 2 * pair;
    const size_t next = std::min<size_t>(r + 1, height - 1u);
    DecodeCompressedRows(destination + r * stride, destination + next * stride,
                         rows + (height - 1 - r) * rowBytes, rows + (height - 1 - next) * rowBytes,
                         rows + height * rowBytes, groups, steps);
  }
}

}  // namespace

void DecodeCompressedFrameAvx2(uint8_t* destination, const uint8_t* source, const uint16_t*,
                               uint16_t width, uint16_t height) {
  DecodeCompressedRowPairs(destination, source, width, height);
}

void DecodeTruncatedFrameAvx2(uint8_t* destination, const uint8_t* source, uint16_t*, const uint16_t*,
                              uint16_t width, uint16_t height) {
  DecodeRows<kTruncatedGroupBytes, kTruncatedReadBytes, TruncatedPixels>(destination, source, width, height);
}

void DecodePackedFrameAvx2(uint8_t* destination, const uint8_t* source, uint16_t*, const uint16_t*,
                           uint16_t width, uint16_t height) {
  DecodeRows<kPackedGroupBytes, kPackedReadBytes, PackedPixels>(destination, source, width, height);
}

#endif  // VAVIRAVE_AVX2_TWINS
