// The whole-frame functions: the depth and variant switches and the
// staging they do for the caller, checked against each other where the
// format says the results must agree.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "codec/dib_pixels.h"
#include "codec/whole_frame.h"
#include "tests/codec/decoder_test_support.h"

namespace {

// Buffers are filled with this byte before a call, so a byte that still holds it afterwards counts
// as unwritten.
constexpr uint8_t kSentinel = 0x88;

// The same picture at 8, 16 and 24 bits. Every colour has channels that
// are multiples of 8, so that the 5-5-5 pixel widens back to exactly the
// 24-bit one, and there are at most 256 of them, so that a colour table
// holds them all.
struct ThreeDepths {
  // The rows vectors are sized from the constructor's arguments, and Input() later hands out
  // pointers into them.
  uint16_t width, height;
  std::vector<uint8_t> colourTable;  // 256 entries of 4 bytes
  std::vector<uint8_t> rows8, rows16, rows24;

  ThreeDepths(uint16_t w, uint16_t h)
      : width(w),
        height(h),
        colourTable(256 * 4),
        rows8(DibStride(w, 1) * h, kSentinel),
        rows16(DibStride(w, 2) * h, kSentinel),
        rows24(DibStride(w, 3) * h, kSentinel) {
    // The mask clears the low three bits of each channel. Entry 37 has blue 296, cut to 40 by the
    // mask, green 1496, cut to 216, and red 218, cut to 216. The fourth byte of each entry stays
    // 0.
    for (unsigned i = 0; i < 256; ++i) {
      colourTable[4 * i] = static_cast<uint8_t>((i * 8) & 0xF8);            // blue
      colourTable[4 * i + 1] = static_cast<uint8_t>((i * 40 + 16) & 0xF8);  // green
      colourTable[4 * i + 2] = static_cast<uint8_t>((255 - i) & 0xF8);      // red
    }
    for (unsigned y = 0; y < h; ++y) {
      for (unsigned x = 0; x < w; ++x) {
        // The cast wraps the sum at 256, so each index has a table entry: x = 40, y = 0 gives 280,
        // stored as 24.
        const auto index = static_cast<uint8_t>(x * 7 + y * 29);
        const uint8_t* c = &colourTable[4 * index];
        rows8[y * DibStride(w, 1) + x] = index;
        // Red goes to bits 10 to 14, green to 5 to 9, blue to 0 to 4. Entry 0 has blue 0, green 16
        // and red 248, so the word is 31 << 10 | 2 << 5 = 0x7C40.
        const unsigned word = (c[2] >> 3) << 10 | (c[1] >> 3) << 5 | c[0] >> 3;
        // The low byte is stored first whatever the host's byte order: 0x7C40 becomes 0x40, 0x7C.
        rows16[y * DibStride(w, 2) + 2 * x] = static_cast<uint8_t>(word);
        rows16[y * DibStride(w, 2) + 2 * x + 1] = static_cast<uint8_t>(word >> 8);
        // A 24-bit pixel has the table's byte order, blue, green, red, so the first three bytes of
        // the entry are the pixel.
        std::memcpy(&rows24[y * DibStride(w, 3) + 3 * x], c, 3);
      }
    }
  }

  // The result points into this object's vectors, so the picture must outlive it. Any bit count
  // other than 8 or 16 selects the 24-bit rows.
  RgbInput Input(uint16_t bitCount) const {
    const std::vector<uint8_t>& rows = bitCount == 8 ? rows8 : bitCount == 16 ? rows16 : rows24;
    return {rows.data(), bitCount, width, height, colourTable.data()};
  }
};

// The returned vector is the frame plus 16 guard bytes, so its size() is not the frame's size.
// Staging follows the input's width, which may be larger than the output's.
std::vector<uint8_t> Encoded(FormatVariant variant, const RgbInput& input, uint16_t outputWidth,
                             const CodecRoutines& routines) {
  // A guard past the frame shows a write beyond it.
  std::vector<uint8_t> frame(FrameBytesOccupied(variant, outputWidth, input.height) + 16, kSentinel);
  std::vector<uint8_t> staging(StagingBytes(input.width, input.height));
  EncodeFrame(variant, input, outputWidth, staging.data(), frame.data(), routines);
  return frame;
}

TEST(WholeFrame, EveryInputDepthOfOnePictureCodesToTheSameFrame) {
  for (const CodecRoutines* routines : {&PlainRoutines(), &Routines()}) {
    for (const FormatVariant variant : kAllVariants) {
      // Width 4 is a single group of four pixels and 64 is whole groups, while 13 and 322 leave
      // one and two pixels over.
      for (const uint16_t width : std::initializer_list<uint16_t>{4, 13, 64, 322}) {
        SCOPED_TRACE(::testing::Message() << VariantName(variant) << ", width " << width
                                          << (routines == &PlainRoutines() ? ", plain" : ", chosen"));
        const ThreeDepths picture(width, 5);
        const std::vector<uint8_t> from24 = Encoded(variant, picture.Input(24), width, *routines);
        // The comparison takes in the guard bytes too, so a depth that wrote further than the
        // 24-bit one would also fail here.
        EXPECT_EQ(Encoded(variant, picture.Input(16), width, *routines), from24);
        EXPECT_EQ(Encoded(variant, picture.Input(8), width, *routines), from24);
        EXPECT_EQ(from24.back(), kSentinel);
      }
    }
  }
}

TEST(WholeFrame, TruncatedAndPackedCodeTheGroupsOfTheNarrowerWidth) {
  const ThreeDepths picture(24, 3);
  for (const FormatVariant variant : {FormatVariant::Truncated, FormatVariant::Packed}) {
    SCOPED_TRACE(VariantName(variant));
    // The output header says 12 pixels: three groups per row of the first
    // three of the input's six, and nothing written past them.
    const std::vector<uint8_t> narrow = Encoded(variant, picture.Input(24), 12, PlainRoutines());
    // The frame ends at this offset, so the byte there is the first of the guard.
    const size_t frameBytes = FrameBytesOccupied(variant, 12, 3);
    EXPECT_EQ(narrow[frameBytes], kSentinel);
    const std::vector<uint8_t> wide = Encoded(variant, picture.Input(24), 24, PlainRoutines());
    const size_t rowBytes = frameBytes / 3;
    for (size_t row = 0; row < 3; ++row) {
      // The wide frame has six groups per row against three, so its rows are twice as long and row
      // r starts at 2 * r * rowBytes. Only the first half of each wide row is compared.
      EXPECT_EQ(std::memcmp(&narrow[row * rowBytes], &wide[2 * row * rowBytes], rowBytes), 0) << "row " << row;
    }
  }
}

TEST(WholeFrame, OtherDepthsWriteNothing) {
  const ThreeDepths picture(8, 2);
  RgbInput input = picture.Input(24);
  // Only the depth field changes; the rows behind it are still the 24-bit ones.
  input.bitCount = 32;
  for (const FormatVariant variant : kAllVariants) {
    const std::vector<uint8_t> frame = Encoded(variant, input, 8, PlainRoutines());
    // frame.size() includes the guard, so neither the frame nor the bytes after it may change.
    EXPECT_EQ(frame, std::vector<uint8_t>(frame.size(), kSentinel)) << VariantName(variant);
  }
}

TEST(WholeFrame, AFlatPictureDecodesFlatAndOnlyWholeGroupsAreWritten) {
  for (const FormatVariant variant : kAllVariants) {
    // Widths 1 to 3 hold no whole group, so for them the bitmap must stay entirely untouched.
    for (uint16_t width = 1; width <= 13; ++width) {
      SCOPED_TRACE(::testing::Message() << VariantName(variant) << ", width " << width);
      constexpr uint16_t kHeight = 3;
      std::vector<uint8_t> grey(DibStride(width, 3) * kHeight, 0x60);
      const RgbInput input{grey.data(), 24, width, kHeight, nullptr};
      std::vector<uint8_t> frame(FrameBytesOccupied(variant, width, kHeight));
      // Staging is null here, so this call relies on 24-bit input being coded without it.
      EncodeFrame(variant, input, width, nullptr, frame.data(), PlainRoutines());
      std::vector<uint16_t> words(UnpackBytes(width, kHeight) / 2);
      const size_t stride = BitmapStride16(width);
      std::vector<uint8_t> bitmap(stride * kHeight, kSentinel);
      DecodeFrame(variant, frame.data(), width, kHeight, StandardYuvToRgbTable(), words.data(), bitmap.data(),
                  PlainRoutines());
      // The width is rounded down to a multiple of 4, at two bytes per pixel: width 7 gives 8
      // bytes, width 13 gives 24.
      const size_t decoded = 2u * (width & ~3u);
      for (size_t row = 0; row < kHeight; ++row) {
        const uint8_t* line = &bitmap[row * stride];
        for (size_t b = 0; b < stride; ++b) {
          if (b < decoded) {
            // Each pixel is compared with the first one, low byte with low byte and high with
            // high, so the test does not fix which grey comes out.
            EXPECT_EQ(line[b], bitmap[b % 2]) << "row " << row << ", byte " << b;
          } else {
            EXPECT_EQ(line[b], kSentinel) << "row " << row << ", byte " << b << " is past the groups";
          }
        }
      }
    }
  }
}

}  // namespace
