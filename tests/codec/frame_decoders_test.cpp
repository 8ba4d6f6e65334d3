#include "codec/frame_decoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "codec/yuv_to_rgb_tables.h"
#include "codec/zyuv_formats.h"
#include "tests/codec/decoder_test_support.h"

namespace {

using enum FormatVariant;

constexpr uint8_t kSentinel = 0x88;
constexpr uint16_t kSentinelWord = 0x8888;
constexpr size_t kGuardBytes = 32;

// What a pixel of these samples must show: the entry of their 5-bit buckets.
// u and v are two's complement.
uint16_t ExpectedPixel(uint8_t y, uint8_t u, uint8_t v) {
  return YuvToRgb555(static_cast<int16_t>(y & 0xF8), static_cast<int8_t>(u & 0xF8), static_cast<int8_t>(v & 0xF8));
}

// Offset-128 chroma, as the Compressed variant holds it.
uint16_t ExpectedOffsetPixel(uint8_t y, uint8_t u, uint8_t v) {
  return ExpectedPixel(y, static_cast<uint8_t>(u ^ 0x80), static_cast<uint8_t>(v ^ 0x80));
}

std::vector<uint8_t> CompressedFrame(const std::vector<uint8_t>& rows, const int8_t (&lumaDeltas)[16] = deltaSteps,
                                     const int8_t (&chromaDeltas)[16] = deltaSteps) {
  CompressedFrameHeader header{};
  std::memcpy(header.magic, kCompressedMagic, sizeof header.magic);
  std::memcpy(header.lumaDeltas, lumaDeltas, sizeof header.lumaDeltas);
  std::memcpy(header.chromaDeltas, chromaDeltas, sizeof header.chromaDeltas);
  std::vector<uint8_t> frame(kCompressedHeaderBytes + rows.size());
  std::memcpy(frame.data(), &header, sizeof header);
  std::copy(rows.begin(), rows.end(), frame.begin() + kCompressedHeaderBytes);
  return frame;
}

// A bitmap with sentinel guards on both sides; rows at the bitmap stride.
class GuardedBitmap {
 public:
  GuardedBitmap(uint16_t width, uint16_t height)
      : width_(width), height_(height), bytes_(2 * kGuardBytes + size_t{BitmapStride16(width)} * height, kSentinel) {}

  uint8_t* pixels() { return bytes_.data() + kGuardBytes; }

  // Output row r must hold the pixels of expectedRows[r], 4 x G of them, and
  // every other byte of the buffer must still be the sentinel.
  void Expect(const std::vector<std::vector<uint16_t>>& expectedRows) const {
    ASSERT_EQ(expectedRows.size(), height_);
    const size_t stride = BitmapStride16(width_);
    for (size_t offset = 0; offset < bytes_.size(); ++offset) {
      const bool inRows = offset >= kGuardBytes && offset < kGuardBytes + stride * height_;
      const size_t row = inRows ? (offset - kGuardBytes) / stride : 0;
      const size_t column = inRows ? (offset - kGuardBytes) % stride / 2 : 0;
      if (inRows && column < expectedRows[row].size()) {
        uint16_t pixel;
        std::memcpy(&pixel, bytes_.data() + offset, sizeof pixel);
        ASSERT_EQ(pixel, expectedRows[row][column]) << "row " << row << " pixel " << column;
        ++offset;
      } else {
        ASSERT_EQ(bytes_[offset], kSentinel) << "byte " << offset << " of the bitmap buffer";
      }
    }
  }

 private:
  uint16_t width_;
  uint16_t height_;
  std::vector<uint8_t> bytes_;
};

// Decodes as the decompressor does; the unpack buffer is checked for writes
// past its rows, then handed on at its exact size so a read past it shows.
GuardedBitmap Decode(FormatVariant variant, const std::vector<uint8_t>& frame, uint16_t width, uint16_t height) {
  GuardedBitmap bitmap(width, height);
  if (variant == Compressed) {
    DecodeCompressedFrame(bitmap.pixels(), frame.data(), StandardYuvToRgbTable(), width, height);
    return bitmap;
  }
  const size_t words = size_t{UnpackedRowWords(width)} * height;
  std::vector<uint16_t> guarded(words + kGuardBytes, kSentinelWord);
  if (variant == Truncated) {
    UnpackTruncatedFrame(frame.data(), guarded.data(), width, height);
  } else {
    UnpackPackedFrame(frame.data(), guarded.data(), width, height);
  }
  for (size_t i = words; i < guarded.size(); ++i) {
    EXPECT_EQ(guarded[i], kSentinelWord) << "unpacked word " << i << " lies past the rows";
  }
  const std::vector<uint16_t> unpacked(guarded.begin(), guarded.begin() + static_cast<ptrdiff_t>(words));
  ConvertUnpackedFrame(bitmap.pixels(), unpacked.data(), StandardYuvToRgbTable(), width, height,
                       2 * UnpackedRowWords(width));
  return bitmap;
}

TEST(UnpackFrame, GroupsBecomeLumaAndChromaNibbleWords) {
  struct Case {
    const char* name;
    FormatVariant variant;
    std::vector<uint8_t> group;
    uint16_t words[4];
  };
  const Case cases[] = {
      // Y 64, U 0x40, V 0.
      {"Truncated grey-blue", Truncated, {0x08, 0x48, 0x08, 0x08}, {0x4040, 0x0040, 0x0040, 0x0040}},
      // Y 0x18 0x60 0xA8 0xF0, U 0xA4, V 0x58: nibbles 9, 9, 6 and 0 (U, V bits 1-0 not kept).
      {"Truncated distinct", Truncated, {0x4C, 0xA3, 0xDE, 0x35}, {0x9018, 0x9060, 0x60A8, 0x00F0}},
      // Bits 11-8 and pixel 3's nibble stay 0 whatever the codes hold.
      {"Truncated all set", Truncated, {0xFF, 0xFF, 0xFF, 0xFF}, {0xF0F8, 0xF0F8, 0xF0F8, 0x00F8}},
      // Y 0x1B 0x6D 0xA6 0xF3, U 0xA6, V 0x5A: nibbles 9, 9, 6, 10; bits 11-8
      // as the frame stores them beside those nibbles.
      {"Packed distinct", Packed, {0xB9, 0x91, 0x6A, 0x6D, 0xF3, 0x6A}, {0x911B, 0x996D, 0x6AA6, 0xA6F3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t words[6] = {kSentinelWord, kSentinelWord, kSentinelWord, kSentinelWord, kSentinelWord, kSentinelWord};
    if (c.variant == Truncated) {
      UnpackTruncatedFrame(c.group.data(), words, 4, 1);
    } else {
      UnpackPackedFrame(c.group.data(), words, 4, 1);
    }
    for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(words[k], c.words[k]) << "pixel " << k;
    EXPECT_EQ(words[4], kSentinelWord);
    EXPECT_EQ(words[5], kSentinelWord);
  }
}

TEST(DecodeFrame, RowsDecodeToTheTableEntriesOfTheirSamples) {
  struct Case {
    const char* name;
    FormatVariant variant;
    uint16_t width;
    std::vector<uint8_t> frame;
    std::vector<uint16_t> pixels;
  };
  const uint16_t g = 0x24D7;  // Y 64, U 0x40, V 0
  const Case cases[] = {
      {"Compressed grey", Compressed, 4, CompressedFrame({0x88, 0x80, 0xF0}), {0x4631, 0x4631, 0x4631, 0x4631}},
      // u and v step from 0 to 2, both in the bucket of -128 once made two's complement.
      {"Compressed zero codes",
       Compressed,
       8,
       CompressedFrame({0, 0, 0, 0, 0, 0}),
       {0x0421, 0x0421, 0x0421, 0x0421, 0x0441, 0x0441, 0x0441, 0x0441}},
      {"Truncated", Truncated, 4, {0x08, 0x48, 0x08, 0x08}, {g, g, g, g}},
      {"Truncated distinct",
       Truncated,
       4,
       {0x4C, 0xA3, 0xDE, 0x35},
       {ExpectedPixel(0x18, 0xA4, 0x58), ExpectedPixel(0x60, 0xA4, 0x58), ExpectedPixel(0xA8, 0xA4, 0x58),
        ExpectedPixel(0xF0, 0xA4, 0x58)}},
      {"Packed U 0x40", Packed, 4, {0x00, 0x44, 0x04, 0x40, 0x40, 0x00}, {g, g, g, g}},
      // U bits 2-0 do not reach the picture.
      {"Packed U 0x47", Packed, 4, {0x00, 0x44, 0x44, 0x40, 0x40, 0x0C}, {g, g, g, g}},
      {"Packed U 0x48", Packed, 4, {0x00, 0x44, 0x84, 0x40, 0x40, 0x00}, {0x24B9, 0x24B9, 0x24B9, 0x24B9}},
      {"Packed distinct",
       Packed,
       4,
       {0xB9, 0x91, 0x6A, 0x6D, 0xF3, 0x6A},
       {ExpectedPixel(0x1B, 0xA6, 0x5A), ExpectedPixel(0x6D, 0xA6, 0x5A), ExpectedPixel(0xA6, 0xA6, 0x5A),
        ExpectedPixel(0xF3, 0xA6, 0x5A)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.frame.size(), FrameBytesOccupied(c.variant, c.width, 1));
    Decode(c.variant, c.frame, c.width, 1).Expect({c.pixels});
  }
}

TEST(DecodeCompressedFrame, UsesTheDeltaTablesOfTheFrame) {
  int8_t luma[16], chroma[16];
  for (int n = 0; n < 16; ++n) {
    luma[n] = static_cast<int8_t>(n * 17);
    chroma[n] = static_cast<int8_t>(n * 33);
  }
  const std::vector<uint8_t> frame = CompressedFrame({0xC3, 0x52, 0xF1, 0x7E, 0x94, 0x08}, luma, chroma);
  // Worked by hand: y 48 +34 +17 +255, then +238 (wrapping) +68 +136 +0;
  // u 192 then +231, v 80 then +41, all modulo 256.
  const std::vector<uint16_t> expected = {ExpectedOffsetPixel(48, 192, 80),  ExpectedOffsetPixel(82, 192, 80),
                                          ExpectedOffsetPixel(99, 192, 80),  ExpectedOffsetPixel(98, 192, 80),
                                          ExpectedOffsetPixel(80, 167, 121), ExpectedOffsetPixel(148, 167, 121),
                                          ExpectedOffsetPixel(28, 167, 121), ExpectedOffsetPixel(28, 167, 121)};
  Decode(Compressed, frame, 8, 1).Expect({expected});
}

// A frame of the variant whose stored rows differ from each other, with the
// pixels each stored row must decode to.
struct TestFrame {
  std::vector<uint8_t> bytes;
  std::vector<std::vector<uint16_t>> storedRows;
};

TestFrame MakeFrame(FormatVariant variant, uint16_t width, uint16_t height) {
  struct KnownGroup {
    std::vector<uint8_t> bytes;
    uint16_t pixels[4];
  };
  const uint16_t g = 0x24D7;
  const std::vector<KnownGroup> truncatedGroups = {
      {{0x08, 0x48, 0x08, 0x08}, {g, g, g, g}},
      {{0x4C, 0xA3, 0xDE, 0x35},
       {ExpectedPixel(0x18, 0xA4, 0x58), ExpectedPixel(0x60, 0xA4, 0x58), ExpectedPixel(0xA8, 0xA4, 0x58),
        ExpectedPixel(0xF0, 0xA4, 0x58)}},
      {{0xFF, 0xFF, 0xFF, 0xFF},
       {ExpectedPixel(0xF8, 0xFC, 0xFC), ExpectedPixel(0xF8, 0xFC, 0xFC), ExpectedPixel(0xF8, 0xFC, 0xFC),
        ExpectedPixel(0xF8, 0xFC, 0xFC)}},
  };
  const std::vector<KnownGroup> packedGroups = {
      {{0xB9, 0x91, 0x6A, 0x6D, 0xF3, 0x6A},
       {ExpectedPixel(0x1B, 0xA6, 0x5A), ExpectedPixel(0x6D, 0xA6, 0x5A), ExpectedPixel(0xA6, 0xA6, 0x5A),
        ExpectedPixel(0xF3, 0xA6, 0x5A)}},
      {{0x00, 0x44, 0x04, 0x40, 0x40, 0x00}, {g, g, g, g}},
      {{0x00, 0x44, 0x84, 0x40, 0x40, 0x00}, {0x24B9, 0x24B9, 0x24B9, 0x24B9}},
  };
  const unsigned groups = width / kPixelsPerGroup;
  TestFrame frame;
  for (unsigned row = 0; row < height; ++row) {
    std::vector<uint16_t> pixels;
    if (variant == Compressed) {
      // Absolute nibbles that differ per row, then code 0 everywhere: each
      // luma sample and each group's u and v step up by 2.
      const unsigned y = (3 + 5 * row) % 16, u = (7 + 3 * row) % 16, v = (11 + 9 * row) % 16;
      for (unsigned group = 0; group < groups; ++group) {
        const uint8_t first[3] = {static_cast<uint8_t>(u << 4 | y), static_cast<uint8_t>(v << 4), 0};
        const uint8_t later[3] = {0, 0, 0};
        const uint8_t* bytes = group == 0 ? first : later;
        frame.bytes.insert(frame.bytes.end(), bytes, bytes + 3);
        for (unsigned k = 0; k < 4; ++k) {
          pixels.push_back(ExpectedOffsetPixel(static_cast<uint8_t>(16 * y + 2 * (4 * group + k)),
                                               static_cast<uint8_t>(16 * u + 2 * group),
                                               static_cast<uint8_t>(16 * v + 2 * group)));
        }
      }
    } else {
      const std::vector<KnownGroup>& known = variant == Truncated ? truncatedGroups : packedGroups;
      for (unsigned group = 0; group < groups; ++group) {
        const KnownGroup& chosen = known[(row + group) % known.size()];
        frame.bytes.insert(frame.bytes.end(), chosen.bytes.begin(), chosen.bytes.end());
        pixels.insert(pixels.end(), chosen.pixels, chosen.pixels + 4);
      }
    }
    frame.storedRows.push_back(pixels);
  }
  if (variant == Compressed) frame.bytes = CompressedFrame(frame.bytes);
  return frame;
}

// Widths that are not a multiple of 4 leave their last columns untouched, and
// empty frames write nothing at all.
TEST(DecodeFrame, EverySizeWritesItsRowsBottomUpAndNothingElse) {
  const uint16_t heights[] = {0, 1, 2, 3, 5};
  for (const FormatVariant variant : kAllVariants) {
    for (uint16_t width = 0; width <= 13; ++width) {
      for (const uint16_t height : heights) {
        SCOPED_TRACE(testing::Message() << VariantName(variant) << " " << width << " x " << height);
        const TestFrame frame = MakeFrame(variant, width, height);
        ASSERT_EQ(frame.bytes.size(), FrameBytesOccupied(variant, width, height));
        const std::vector<std::vector<uint16_t>> bottomUp(frame.storedRows.rbegin(), frame.storedRows.rend());
        Decode(variant, frame.bytes, width, height).Expect(bottomUp);
      }
    }
  }
}

}  // namespace
