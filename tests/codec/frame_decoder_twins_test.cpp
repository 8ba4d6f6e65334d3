// The vector twins of the frame decoders write the same bytes as the plain
// routines, and leave the same bytes untouched, for every input.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "codec/routine_choice.h"
#include "codec/yuv_to_rgb_avx2.h"
#include "codec/yuv_to_rgb_tables.h"
#include "codec/yuv_to_rgb_wasm.h"
#include "codec/zyuv_formats.h"
#include "tests/codec/decoder_test_support.h"
#include "tests/support/twin_cases.h"

namespace {

using enum FormatVariant;

using twin_cases::ExpectSame;
using twin_cases::Fill;
using twin_cases::Guarded;

size_t BitmapBytes(twin_cases::Size size) { return size_t{BitmapStride16(size.width)} * size.height; }
size_t UnpackedWords(twin_cases::Size size) { return size_t{UnpackedRowWords(size.width)} * size.height; }

// Every twin of one table against the plain routine, on every case.
template <class Run>
void ForEveryCase(Run run) {
  twin_cases::ForEveryCase(VectorRoutines(), run);
}

TEST(DecoderTwins, DecodeCompressedFrameWritesThePlainBitmap) {
  ForEveryCase([](const CodecRoutines& fast, twin_cases::Size size, Fill fill, uint32_t seed) {
    // The frame's own delta tables: random or the extremes with the rows,
    // and the standard ones.
    for (const bool standardDeltas : {false, true}) {
      std::vector<uint8_t> frame =
          twin_cases::Bytes(FrameBytesOccupied(Compressed, size.width, size.height), fill, seed);
      if (standardDeltas) {
        std::memcpy(frame.data() + kLumaDeltasOffset, deltaSteps, sizeof deltaSteps);
        std::memcpy(frame.data() + kChromaDeltasOffset, deltaSteps, sizeof deltaSteps);
      }
      Guarded plain(BitmapBytes(size)), vector(BitmapBytes(size));
      PlainRoutines().decodeCompressedFrame(plain.data(), frame.data(), StandardYuvToRgbTable(), size.width,
                                            size.height);
      fast.decodeCompressedFrame(vector.data(), frame.data(), StandardYuvToRgbTable(), size.width, size.height);
      ExpectSame(plain, vector, twin_cases::Name(size, fill) + (standardDeltas ? " standard deltas" : ""));
    }
  });
}

// The fused twins never store the unpacked words: their buffer stays as it was.
TEST(DecoderTwins, DecodeTruncatedAndPackedFramesWriteThePlainBitmap) {
  ForEveryCase([](const CodecRoutines& fast, twin_cases::Size size, Fill fill, uint32_t seed) {
    for (const FormatVariant variant : {Truncated, Packed}) {
      const std::vector<uint8_t> frame =
          twin_cases::Bytes(FrameBytesOccupied(variant, size.width, size.height), fill, seed);
      const auto decode = [&](const CodecRoutines& routines, Guarded& bitmap, Guarded& words) {
        (variant == Truncated ? routines.decodeTruncatedFrame : routines.decodePackedFrame)(
            bitmap.data(), frame.data(), words.words(), StandardYuvToRgbTable(), size.width, size.height);
      };
      Guarded plain(BitmapBytes(size)), vector(BitmapBytes(size));
      Guarded plainWords(2 * UnpackedWords(size)), vectorWords(2 * UnpackedWords(size));
      decode(PlainRoutines(), plain, plainWords);
      decode(fast, vector, vectorWords);
      const std::string name = twin_cases::Name(size, fill) + (variant == Truncated ? " Truncated" : " Packed");
      ExpectSame(plain, vector, name);
      ExpectSame(Guarded(2 * UnpackedWords(size)), vectorWords, name + " words");
    }
  });
}

#ifdef VAVIRAVE_AVX2_TWINS
VAVIRAVE_AVX2 std::vector<uint16_t> ComputedEntries() {
  std::vector<uint16_t> entries(kYuvToRgbEntries);
  for (size_t i = 0; i < kYuvToRgbEntries; i += 16) {
    // The index's three fields: Y bits 7-3 in place, U and V in bits 15-11.
    alignas(32) int16_t fields[3][16];
    for (size_t k = 0; k < 16; ++k) {
      const size_t index = i + k;
      fields[0][k] = static_cast<int16_t>(index >> 10 << 3);
      fields[1][k] = static_cast<int16_t>(index >> 5 << 11);
      fields[2][k] = static_cast<int16_t>(index << 11);
    }
    const auto* lanes = reinterpret_cast<const __m256i*>(fields);
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(entries.data() + i),
        yuv_to_rgb_avx2::Rgb555(_mm256_load_si256(lanes), _mm256_load_si256(lanes + 1), _mm256_load_si256(lanes + 2)));
  }
  return entries;
}

// The twins compute the table instead of reading it: every entry, the
// clamped corners included, must come out as the table holds it.
TEST(DecoderTwins, ComputeEveryTableEntry) {
  if (!ProcessorHasAvx2()) GTEST_SKIP() << "no vector twins on this processor";
  const std::vector<uint16_t> entries = ComputedEntries();
  for (size_t i = 0; i < kYuvToRgbEntries; ++i) {
    ASSERT_EQ(entries[i], StandardYuvToRgbTable()[i]) << "index " << i;
  }
}
#endif

#ifdef VAVIRAVE_WASM_TWINS
// The same for the WebAssembly twins' conversion, eight entries at a time.
TEST(DecoderTwins, ComputeEveryTableEntryInWasmLanes) {
  for (size_t i = 0; i < kYuvToRgbEntries; i += 8) {
    // The index's three fields: Y bits 7-3 in place, U and V bits 7-3 in
    // the low bytes, as two's complement.
    int16_t fields[3][8];
    for (size_t k = 0; k < 8; ++k) {
      const size_t index = i + k;
      fields[0][k] = static_cast<int16_t>(index >> 10 << 3);
      fields[1][k] = static_cast<int16_t>((index >> 5 & 31) << 3);
      fields[2][k] = static_cast<int16_t>((index & 31) << 3);
    }
    uint16_t entries[8];
    wasm_v128_store(entries, yuv_to_rgb_wasm::Rgb555(wasm_v128_load(fields[0]), wasm_v128_load(fields[1]),
                                                     wasm_v128_load(fields[2])));
    for (size_t k = 0; k < 8; ++k) ASSERT_EQ(entries[k], StandardYuvToRgbTable()[i + k]) << "index " << i + k;
  }
}
#endif

}  // namespace
