#include "cli/frame_codec.h"

#include <gtest/gtest.h>

#include "cli/variant_names.h"
#include "common/little_endian.h"
#include "common/tool_error.h"

namespace {

constexpr uint16_t kGrey128 = 0x4631;  // the decoder's pixel for Y 128, no colour

struct Colour {
  uint8_t blue, green, red;
};

// A picture in the given depth whose colours are exact in 5 bits, so that
// every depth describes the same picture; 8-bit pixels each get their own
// colour table entry.
template <typename ColourAt>
Bitmap Paint(uint16_t width, uint16_t height, uint16_t bitCount, ColourAt colourAt) {
  Bitmap bitmap = MakeBitmap(width, height, bitCount);
  const uint64_t stride = DibStride(width, bitCount);
  for (uint32_t row = 0; row < height; ++row) {
    uint8_t* p = bitmap.pixels.data() + row * stride;
    for (uint32_t x = 0; x < width; ++x) {
      const Colour c = colourAt(x, row);
      if (bitCount == 8) {
        const auto index = static_cast<uint8_t>(row * width + x);
        p[x] = index;
        bitmap.colourTable[4 * index] = c.blue;
        bitmap.colourTable[4 * index + 1] = c.green;
        bitmap.colourTable[4 * index + 2] = c.red;
      } else if (bitCount == 16) {
        StoreLe16(p + 2 * x, static_cast<uint16_t>((c.red >> 3) << 10 | (c.green >> 3) << 5 | c.blue >> 3));
      } else {
        p[3 * x] = c.blue, p[3 * x + 1] = c.green, p[3 * x + 2] = c.red;
      }
    }
  }
  return bitmap;
}

Bitmap Uniform(uint16_t width, uint16_t height, uint16_t bitCount, uint8_t blue, uint8_t green, uint8_t red) {
  return Paint(width, height, bitCount, [=](uint32_t, uint32_t) { return Colour{blue, green, red}; });
}

TEST(FrameCodec, FrameSizeFollowsTheGroupsOfTheWidth) {
  for (FormatVariant variant : kAllVariants) {
    for (uint16_t width = 4; width <= 11; ++width) {
      const auto frame = EncodeFrame(Uniform(width, 3, 24, 64, 64, 64), variant);
      EXPECT_EQ(frame.size(), FrameBytesOccupied(variant, width, 3)) << VariantName(variant) << " width " << width;
    }
  }
}

TEST(FrameCodec, EveryInputDepthGivesTheSameFrame) {
  auto varied = [](uint32_t x, uint32_t row) {
    return Colour{static_cast<uint8_t>(x * 56 % 256), static_cast<uint8_t>(row * 136 % 256),
                  static_cast<uint8_t>((x + row) * 72 % 256)};
  };
  for (FormatVariant variant : kAllVariants) {
    const auto from24 = EncodeFrame(Paint(9, 3, 24, varied), variant);
    EXPECT_EQ(EncodeFrame(Paint(9, 3, 16, varied), variant), from24) << VariantName(variant) << " 16-bit";
    EXPECT_EQ(EncodeFrame(Paint(9, 3, 8, varied), variant), from24) << VariantName(variant) << " 8-bit";
  }
}

TEST(FrameCodec, GreyDecodesToGreyAndColumnsPastTheGroupsStayBlack) {
  for (FormatVariant variant : kAllVariants) {
    const uint16_t width = 10, height = 3;
    const Bitmap decoded = DecodeFrame(EncodeFrame(Uniform(width, height, 24, 128, 128, 128), variant), variant,
                                       width, height);
    ASSERT_EQ(decoded.bitCount, 16);
    for (uint32_t row = 0; row < height; ++row) {
      for (uint32_t x = 0; x < width; ++x) {
        const uint16_t pixel = LoadLe16(decoded.pixels.data() + row * DibStride(width, 16) + 2 * x);
        EXPECT_EQ(pixel, x < 8 ? kGrey128 : 0) << VariantName(variant) << " row " << row << " column " << x;
      }
    }
  }
}

TEST(FrameCodec, RefusesAFrameShorterThanItsSize) {
  for (FormatVariant variant : kAllVariants) {
    const auto frame = EncodeFrame(Uniform(8, 2, 24, 1, 2, 3), variant);
    const std::vector<uint8_t> shorter(frame.begin(), frame.end() - 1);
    EXPECT_THROW(DecodeFrame(shorter, variant, 8, 2), FormatError) << VariantName(variant);
    EXPECT_NO_THROW(DecodeFrame(frame, variant, 8, 2)) << VariantName(variant);
  }
}

TEST(VariantNames, NamesRoundTripAndOthersAreRefused) {
  for (FormatVariant variant : kAllVariants) EXPECT_EQ(VariantFromName(VariantName(variant)), variant);
  EXPECT_EQ(VariantFromName("Packed"), std::nullopt);
  EXPECT_EQ(VariantFromName(""), std::nullopt);
}

}  // namespace
