// The vector twins of the frame decoders write the same bytes as the plain
// routines, and leave the same bytes untouched, for every input.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "compress/zyuv_formats.h"
#include "decompress/decoder_routines.h"
#include "decompress/yuv_to_rgb_tables.h"
#include "twin_cases.h"
#include "decoder_test_support.h"

namespace {

using twin_cases::Fill;
using twin_cases::ExpectSame;
using twin_cases::Guarded;

size_t BitmapBytes(twin_cases::Size size) {
  return size_t{BitmapStride16(size.width)} * size.height;
}
size_t UnpackedWords(twin_cases::Size size) {
  return size_t{UnpackedRowWords(size.width)} * size.height;
}

// Every twin of one table against the plain routine, on every case.
template <class Run>
void ForEveryCase(Run run) {
  twin_cases::ForEveryCase(VectorDecoders(), run);
}

TEST(DecoderTwins, DecodeCompressedFrameWritesThePlainBitmap) {
  ForEveryCase([](const DecoderRoutines& fast, twin_cases::Size size, Fill fill, uint32_t seed) {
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
      PlainDecoders().decodeCompressedFrame(plain.data(), frame.data(), StandardYuvToRgbTable(), size.width,
                                            size.height);
      fast.decodeCompressedFrame(vector.data(), frame.data(), StandardYuvToRgbTable(), size.width, size.height);
      ExpectSame(plain, vector,
                 twin_cases::Name(size, fill) + (standardDeltas ? " standard deltas" : ""));
    }
  });
}

TEST(DecoderTwins, UnpackersWriteThePlainWords) {
  ForEveryCase([](const DecoderRoutines& fast, twin_cases::Size size, Fill fill, uint32_t seed) {
    for (const FormatVariant variant : {Truncated, Packed}) {
      const std::vector<uint8_t> frame =
          twin_cases::Bytes(FrameBytesOccupied(variant, size.width, size.height), fill, seed);
      const auto unpack = [&](const DecoderRoutines& routines, uint16_t* words) {
        (variant == Truncated ? routines.unpackTruncatedFrame : routines.unpackPackedFrame)(
            frame.data(), words, size.width, size.height);
      };
      Guarded plain(2 * UnpackedWords(size)), vector(2 * UnpackedWords(size));
      unpack(PlainDecoders(), plain.words());
      unpack(fast, vector.words());
      ExpectSame(plain, vector,
                 twin_cases::Name(size, fill) + (variant == Truncated ? " Truncated" : " Packed"));
    }
  });
}

TEST(DecoderTwins, ConvertUnpackedFrameWritesThePlainBitmap) {
  ForEveryCase([](const DecoderRoutines& fast, twin_cases::Size size, Fill fill, uint32_t seed) {
    // Any word: the bits that are not significant must not matter either.
    const std::vector<uint8_t> bytes = twin_cases::Bytes(2 * UnpackedWords(size), fill, seed);
    std::vector<uint16_t> words(UnpackedWords(size));
    if (!bytes.empty()) std::memcpy(words.data(), bytes.data(), bytes.size());
    const uint32_t rowBytes = 2 * UnpackedRowWords(size.width);
    Guarded plain(BitmapBytes(size)), vector(BitmapBytes(size));
    PlainDecoders().convertUnpackedFrame(plain.data(), words.data(), StandardYuvToRgbTable(), size.width,
                                         size.height, rowBytes);
    fast.convertUnpackedFrame(vector.data(), words.data(), StandardYuvToRgbTable(), size.width, size.height,
                              rowBytes);
    ExpectSame(plain, vector, twin_cases::Name(size, fill));
  });
}

// Every entry of the table is reachable, the last one included, and the
// twins read it without passing the table's end.
TEST(DecoderTwins, ReachEveryTableEntry) {
  const DecoderRoutines* fast = VectorDecoders();
  if (fast == nullptr) GTEST_SKIP() << "no vector twins on this processor";
  const std::vector<uint16_t> table(StandardYuvToRgbTable(), StandardYuvToRgbTable() + kYuvToRgbEntries);
  // Luma 0 to 255 in every group, with chroma nibbles 15 and 0 in turn.
  std::vector<uint16_t> words(4 * 256);
  for (unsigned i = 0; i < words.size(); ++i) {
    words[i] = static_cast<uint16_t>(((i / 4) & 1 ? 0xF000u : 0u) | (i % 256));
  }
  const uint16_t width = 4 * 64, height = 4;
  Guarded plain(size_t{BitmapStride16(width)} * height),
      vector(size_t{BitmapStride16(width)} * height);
  PlainDecoders().convertUnpackedFrame(plain.data(), words.data(), table.data(), width, height,
                                       2 * width);
  fast->convertUnpackedFrame(vector.data(), words.data(), table.data(), width, height, 2 * width);
  ExpectSame(plain, vector, "all luma, chroma 15 and 0");
}

}  // namespace
