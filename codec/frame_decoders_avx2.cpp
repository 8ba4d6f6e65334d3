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

// Chunks 0 to `chunks` - 1 (at least one) in two stages: `inputs` of each
// chunk is taken while `finish` forms the pixels of the one before from
// its inputs. The pixels' long chain of steps then starts from inputs that
// are ready, rather than waiting for them in the processor, and more chunks
// are in flight at once: with each chunk's pixels formed straight after its
// own inputs, Compressed frames decoded a fifth slower, Truncated and
// Packed ones a tenth.
template <class Inputs, class Finish>
VAVIRAVE_AVX2 inline void InTwoStages(uint32_t chunks, Inputs inputs, Finish finish) {
  auto pending = inputs(0u);
  for (uint32_t c = 1; c < chunks; ++c) {
    const auto next = inputs(c);
    finish(c - 1, pending);
    pending = next;
  }
  finish(chunks - 1, pending);
}

// --- Compressed -----------------------------------------------------------

// Two rows side by side, one in each 128-bit lane: the running sums are the
// costly part, and each lane's prefix sums are as cheap as one row's.

using compressed_sums_avx2::Samples;
using compressed_sums_avx2::Steps;

// The pixels of four groups of each row, the rows in the lanes: pixels
// 0-7 of both rows, then pixels 8-15.
struct PixelPair {
  __m256i early;
  __m256i later;
};

// Each row's 16 pixels as two halves: stored straight from the lanes, they
// need no shuffle to gather a row into one vector.
VAVIRAVE_AVX2 inline void StorePixelPair(uint8_t* firstOut, uint8_t* secondOut, const PixelPair& pixels) {
  const auto at = [](uint8_t* out, int half) { return reinterpret_cast<__m128i*>(out + 16 * half); };
  _mm_storeu_si128(at(firstOut, 0), _mm256_castsi256_si128(pixels.early));
  _mm_storeu_si128(at(firstOut, 1), _mm256_castsi256_si128(pixels.later));
  _mm_storeu_si128(at(secondOut, 0), _mm256_extracti128_si256(pixels.early, 1));
  _mm_storeu_si128(at(secondOut, 1), _mm256_extracti128_si256(pixels.later, 1));
}

VAVIRAVE_AVX2 inline __m256i Bytes(int8_t value) { return _mm256_set1_epi8(value); }

VAVIRAVE_AVX2 inline __m256i BothLanes(const uint8_t* sixteen) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sixteen)));
}

using yuv_to_rgb_avx2::ChromaTerms;

// The blue and red terms of chroma samples whose bits 7-3 are bits 15-11
// of their words (the bits below are ignored), U in words 0-3 of a lane, V
// in words 4-7: the blue terms in words 0-3, the red ones in 4-7.
VAVIRAVE_AVX2 inline ChromaTerms TermsOfTops(__m256i tops) {
  return yuv_to_rgb_avx2::ChromaTermsOfTops(tops, yuv_to_rgb_avx2::kBlueRedFromUv, yuv_to_rgb_avx2::kBlueRedHalves);
}

// The chroma terms of four groups of each row, from their two's-complement
// samples (U in bytes 0-3, V in 4-7 of each lane): words 0-3 the blue terms,
// 4-7 the red ones. A group's four pixels share them, so they are computed
// once for the group rather than in every pixel's lane. As ChromaTermsOfTops,
// with the signs parted while the samples are bytes: 8k, its parts 8 max(k, 0)
// and 8 max(k, 0) - 8k (128 for k = -16 is the byte 0x80, as the bytes wrap),
// then each part above the byte d in a word is |k| 2^11 + d.
constexpr ByteTable kHalvesBelowUv = [] {
  ByteTable table{};
  for (int i = 0; i < 32; ++i) {
    const int sample = i % 16;
    if (sample < 8) {
      table.bytes[i] = static_cast<int8_t>(
          yuv_to_rgb_avx2::HalfFor(sample < 4 ? yuv_to_rgb_avx2::kBlueFactor : yuv_to_rgb_avx2::kRedFactor));
    }
  }
  return table;
}();

VAVIRAVE_AVX2 inline ChromaTerms TermsOfSamples(__m256i twosComplement) {
  const __m256i k8 = _mm256_and_si256(twosComplement, Bytes(static_cast<int8_t>(0xF8)));
  const __m256i positive = _mm256_max_epi8(k8, _mm256_setzero_si256());
  const __m256i negative = _mm256_sub_epi8(positive, k8);
  const __m256i halves = LoadByteTable(kHalvesBelowUv);
  const __m256i n = LoadByteTable(yuv_to_rgb_avx2::kBlueRedFromUv);
  return {_mm256_mulhi_epu16(_mm256_unpacklo_epi8(halves, positive), n),
          _mm256_mulhi_epu16(_mm256_unpacklo_epi8(halves, negative), n)};
}

// Two groups' terms (words 0-3 blue, 4-7 red, as above) to their pixels'
// lanes as (red, blue << 8) byte pairs, the lane's groups from `firstGroup`
// on (0 or 2), within each lane.
constexpr ByteTable TermPairs(int firstGroup) {
  ByteTable table{};
  for (int lane = 0; lane < 2; ++lane) {
    for (int pixel = 0; pixel < 8; ++pixel) {
      const int group = firstGroup + pixel / 4;
      table.bytes[16 * lane + 2 * pixel] = static_cast<int8_t>(2 * (4 + group));
      table.bytes[16 * lane + 2 * pixel + 1] = static_cast<int8_t>(2 * group);
    }
  }
  return table;
}
constexpr ByteTable kEarlyTermPairs = TermPairs(0);
constexpr ByteTable kLaterTermPairs = TermPairs(2);

// Eight pixels of each lane's row from their luma pairs (LumaPairs) and the
// lane's terms spread by `pairs`.
VAVIRAVE_AVX2 inline __m256i PixelsOfTerms(__m256i lumaPairs, const ChromaTerms& terms, const ByteTable& pairs) {
  return yuv_to_rgb_avx2::Rgb555FromTerms(lumaPairs, _mm256_shuffle_epi8(terms.positive, LoadByteTable(pairs)),
                                          _mm256_shuffle_epi8(terms.negative, LoadByteTable(pairs)));
}

// The samples of four groups of each row (12 bytes at each of `first` and
// `second`, which must hold 16); `run` holds the chroma as two's complement.
VAVIRAVE_AVX2 inline Samples FourGroupSamples(const uint8_t* first, const uint8_t* second, const Steps& steps,
                                              Samples& run, bool rowStart) {
  // Broadcasts are plain loads; a blend of them takes no shuffle.
  const __m256i codes = _mm256_blend_epi32(BothLanes(first), BothLanes(second), 0xF0);
  return compressed_sums_avx2::FourGroups(codes, steps, run, rowStart);
}

// The pixels of those groups.
VAVIRAVE_AVX2 inline PixelPair PixelsOfSamples(const Samples& samples) {
  const ChromaTerms terms = TermsOfSamples(samples.uv);
  const __m256i luma = _mm256_and_si256(samples.y, Bytes(static_cast<int8_t>(0xF8)));
  return {PixelsOfTerms(_mm256_unpacklo_epi8(luma, luma), terms, kEarlyTermPairs),
          PixelsOfTerms(_mm256_unpackhi_epi8(luma, luma), terms, kLaterTermPairs)};
}

constexpr unsigned kCompressedReadBytes = 16;

// Two rows of `groups` groups, the frame's rows ending at `end`; `second`
// may be `first` again, with `secondOut` the same row of the bitmap.
VAVIRAVE_AVX2 void DecodeCompressedRows(uint8_t* firstOut, uint8_t* secondOut, const uint8_t* first,
                                        const uint8_t* second, const uint8_t* end, uint32_t groups,
                                        const Steps& steps) {
  using compressed_sums_avx2::RowStartChroma;
  using compressed_sums_avx2::RowStartLuma;
  // Offset-128 chroma: flipping the top bit gives the two's complement.
  // Flipped in the rows' start samples, it is carried by the sums, which
  // add the steps modulo 256.
  Samples run{_mm256_setr_m128i(RowStartLuma(first), RowStartLuma(second)),
              _mm256_xor_si256(_mm256_setr_m128i(RowStartChroma(first), RowStartChroma(second)), Bytes(-128))};
  const size_t readable = static_cast<size_t>(end - std::max(first, second));
  const uint32_t whole = kChunkGroups * WholeChunks(groups, readable, kCompressedGroupBytes, kCompressedReadBytes);
  if (whole != 0) {
    InTwoStages(
        whole / kChunkGroups,
        [&](uint32_t chunk) VAVIRAVE_AVX2 {
          const size_t at = size_t{kCompressedGroupBytes} * kChunkGroups * chunk;
          return FourGroupSamples(first + at, second + at, steps, run, chunk == 0);
        },
        [&](uint32_t chunk, const Samples& samples) VAVIRAVE_AVX2 {
          const size_t at = 2 * kChunkPixels * chunk;
          StorePixelPair(firstOut + at, secondOut + at, PixelsOfSamples(samples));
        });
  }
  uint32_t g = whole;
  // The last chunks: the loads above would pass the frame's end.
  for (; g < groups; g += kChunkGroups) {
    const uint32_t count = std::min(kChunkGroups, groups - g);
    const size_t at = size_t{kCompressedGroupBytes} * g;
    uint8_t codes[2][kCompressedReadBytes] = {};
    std::memcpy(codes[0], first + at, kCompressedGroupBytes * count);
    std::memcpy(codes[1], second + at, kCompressedGroupBytes * count);
    alignas(32) uint16_t pixels[2][kChunkPixels];
    StorePixelPair(reinterpret_cast<uint8_t*>(pixels[0]), reinterpret_cast<uint8_t*>(pixels[1]),
                   PixelsOfSamples(FourGroupSamples(codes[0], codes[1], steps, run, g == 0)));
    std::memcpy(firstOut + 2 * kPixelsPerGroup * g, pixels[0], 2 * kPixelsPerGroup * count);
    std::memcpy(secondOut + 2 * kPixelsPerGroup * g, pixels[1], 2 * kPixelsPerGroup * count);
  }
}

// --- Truncated and Packed ------------------------------------------------

// The pixels' luma and chroma come straight from the stored bits, without
// the unpacked words: luma from one or two bytes in a pixel's lane, the
// chroma bits of a group moved to bits 15-11 of words of its own.

// The chroma of Truncated and Packed groups is computed once per group,
// two groups to a lane, as the Compressed decoder does it: U of the lane's
// groups in words 0 and 1, V in words 4 and 5 (TermsOfTops), then spread to
// their pixels' lanes.
// Words of the two groups of each lane (lane 0's groups 0 and 1, lane 1's
// firstGroup and the next, groups `inBytes` apart) in the layout above: word
// k < 2 takes bytes uLow, uHigh of the lane's group k, word 4 + k bytes vLow,
// vHigh (kNone: 0); the other words are 0.
constexpr ByteTable GroupChromaWords(int firstGroup, int inBytes, int uLow, int uHigh, int vLow, int vHigh) {
  ByteTable t{};
  for (int lane = 0; lane < 2; ++lane) {
    for (int word = 0; word < 8; ++word) {
      const int group = (lane == 0 ? 0 : firstGroup) + word % 4;
      const bool u = word < 2, v = word >= 4 && word < 6;
      const int low = u ? uLow : vLow, high = u ? uHigh : vHigh;
      const auto at = [&](int byte) {
        return static_cast<int8_t>((u || v) && byte != kNone ? group * inBytes + byte : kShuffleZero);
      };
      t.bytes[16 * lane + 2 * word] = at(low);
      t.bytes[16 * lane + 2 * word + 1] = at(high);
    }
  }
  return t;
}

// What the 16 pixels of four groups are formed from: their luma (bits 7-3
// of each lane's low byte, the other bits ignored) and their groups' terms.
struct GroupInputs {
  __m256i luma;
  ChromaTerms terms;
};

VAVIRAVE_AVX2 inline __m256i PixelsOfInputs(const GroupInputs& inputs) {
  return PixelsOfTerms(yuv_to_rgb_avx2::LumaPairs(inputs.luma), inputs.terms, kEarlyTermPairs);
}

// Truncated: Y bits 7-3 in the low five bits of bytes 1, 0, 3, 2; U bits
// 7-5 in byte 1 and 4-3 in byte 3, V likewise in bytes 0 and 2.
constexpr ByteTable kTruncatedLuma = GroupMoves({1, kNone, 0, kNone, 3, kNone, 2, kNone}, 4, 8);
constexpr ByteTable kTruncatedChroma = GroupChromaWords(2, 4, 3, 1, 2, 0);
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

VAVIRAVE_AVX2 inline GroupInputs TruncatedInputs(const uint8_t* in) {
  const __m256i source = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
  const __m256i luma = _mm256_slli_epi16(_mm256_shuffle_epi8(source, LoadByteTable(kTruncatedLuma)), 3);
  return {luma, TermsOfTops(TruncatedChroma(_mm256_shuffle_epi8(source, LoadByteTable(kTruncatedChroma))))};
}

// Packed (bytes s0-s5): the luma of pixels 0 and 2 is bits 11-4 of s1:s0
// and s2:s5, of pixels 1 and 3 the bytes s3 and s4. U is s1 bits 7-6, s0
// bits 3-2, s2 bit 7; V is s1 bits 5-4, s0 bits 1-0, s2 bit 5.
constexpr ByteTable kPackedLuma = GroupMoves({0, 1, 3, kNone, 5, 2, 4, kNone}, 6, 0);
constexpr ByteTable kPackedFirstWord = GroupChromaWords(0, 6, 0, 1, 0, 1);
constexpr ByteTable kPackedThirdByte = GroupChromaWords(0, 6, kNone, 2, kNone, 2);

using yuv_to_rgb_avx2::UvWords;

// A multiply moves the s0 bits up to bits 13-12 while the s1 bits stay or
// move by two (the copies that land elsewhere fall below bit 11 or off the
// top); a high multiply moves s2's bit to bit 11. Bits below 11 are not read.
constexpr ByteTable kPackedFirstMask = UvWords(0xC00C, 0x3003);
constexpr ByteTable kPackedFirstMoves = UvWords(1 + (1 << 10), (1 << 2) + (1 << 12));
constexpr ByteTable kPackedThirdMoves = UvWords(1 << 12, 1 << 14);
constexpr ByteTable kPackedThirdMask = UvWords(0xFFFF, 0x0800);
// Four groups take 24 bytes; the two 16-byte loads read 28.
constexpr unsigned kPackedReadBytes = 28;

VAVIRAVE_AVX2 inline GroupInputs PackedInputs(const uint8_t* in) {
  const __m256i source =
      _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
  const __m256i pairs = _mm256_shuffle_epi8(source, LoadByteTable(kPackedLuma));
  const __m256i luma = _mm256_blend_epi16(_mm256_srli_epi16(pairs, 4), pairs, 0xAA);
  const __m256i first = _mm256_shuffle_epi8(source, LoadByteTable(kPackedFirstWord));
  const __m256i third = _mm256_shuffle_epi8(source, LoadByteTable(kPackedThirdByte));
  const __m256i tops = _mm256_or_si256(
      _mm256_mullo_epi16(_mm256_and_si256(first, LoadByteTable(kPackedFirstMask)), LoadByteTable(kPackedFirstMoves)),
      _mm256_and_si256(_mm256_mulhi_epu16(third, LoadByteTable(kPackedThirdMoves)), LoadByteTable(kPackedThirdMask)));
  return {luma, TermsOfTops(tops)};
}

// A Truncated or Packed frame, one row at a time: kInputs gives the inputs
// of four groups and may read kReadBytes.
template <unsigned kGroupBytes, unsigned kReadBytes, GroupInputs (*kInputs)(const uint8_t*)>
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
    if (whole != 0) {
      InTwoStages(
          whole / kChunkGroups,
          [&](uint32_t chunk) VAVIRAVE_AVX2 { return kInputs(in + kGroupBytes * kChunkGroups * chunk); },
          [&](uint32_t chunk, const GroupInputs& inputs)
              VAVIRAVE_AVX2 { StorePixels(out + 2 * kChunkPixels * chunk, PixelsOfInputs(inputs)); });
    }
    uint32_t g = whole;
    // The last chunks: the loads above would pass the frame's end.
    for (; g < groups; g += kChunkGroups) {
      const uint32_t count = std::min(kChunkGroups, groups - g);
      uint8_t codes[kReadBytes] = {};
      std::memcpy(codes, in + kGroupBytes * g, kGroupBytes * count);
      alignas(32) uint16_t pixels[kChunkPixels];
      StorePixels(reinterpret_cast<uint8_t*>(pixels), PixelsOfInputs(kInputs(codes)));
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
    DecodeCompressedRows(destination + r * stride, destination + next * stride, rows + (height - 1 - r) * rowBytes,
                         rows + (height - 1 - next) * rowBytes, rows + height * rowBytes, groups, steps);
  }
}

}  // namespace

void DecodeCompressedFrameAvx2(uint8_t* destination, const uint8_t* source, const uint16_t*, uint16_t width,
                               uint16_t height) {
  DecodeCompressedRowPairs(destination, source, width, height);
}

void DecodeTruncatedFrameAvx2(uint8_t* destination, const uint8_t* source, uint16_t*, const uint16_t*, uint16_t width,
                              uint16_t height) {
  DecodeRows<kTruncatedGroupBytes, kTruncatedReadBytes, TruncatedInputs>(destination, source, width, height);
}

void DecodePackedFrameAvx2(uint8_t* destination, const uint8_t* source, uint16_t*, const uint16_t*, uint16_t width,
                           uint16_t height) {
  DecodeRows<kPackedGroupBytes, kPackedReadBytes, PackedInputs>(destination, source, width, height);
}

#endif  // VAVIRAVE_AVX2_TWINS
