// A frame decoded band by band into the caller's rows is the frame decoded
// whole, for every variant, whatever the bands' layout: one band, several
// with a short last one, a row each; top-down and bottom-up.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "codec/dib_pixels.h"
#include "media/common/tool_error.h"
#include "session/frame_codec.h"
#include "session/variant_names.h"

namespace {

void CopyRow(const uint8_t* rgb555, uint8_t* out, uint32_t width) { std::memcpy(out, rgb555, size_t{width} * 2); }

// Noise: every row, and every band, decodes to something else.
std::vector<uint8_t> NoiseFrame(FormatVariant variant, uint16_t width, uint16_t height, std::mt19937& random) {
  std::vector<uint8_t> frame(FrameBytesOccupied(variant, width, height));
  for (uint8_t& byte : frame) byte = static_cast<uint8_t>(random());
  if (variant == FormatVariant::Compressed) std::memcpy(frame.data(), kCompressedMagic, sizeof kCompressedMagic);
  return frame;
}

TEST(DecompressRows, BandByBandIsTheWholeFrameForEveryVariantAndLayout) {
  struct Shape {
    uint16_t width;
    uint16_t height;
  };
  // 32 KB bands of 16-bit rows: 2730 rows of 6 pixels (one band), 15 of
  // 1030 (three bands, the last of 10 rows), one of 20000.
  const Shape shapes[] = {{6, 9}, {1030, 40}, {1030, 15}, {20000, 3}, {4, 1}};
  std::mt19937 random(27);
  CodecSession session;
  for (const FormatVariant variant : kAllVariants) {
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(std::string(VariantName(variant)) + " " + std::to_string(shape.width) + "x" +
                   std::to_string(shape.height));
      const BitmapInfoHeader format = ZyuvFrameFormat(variant, shape.width, shape.height);
      const std::vector<uint8_t> frame = NoiseFrame(variant, shape.width, shape.height, random);
      Bitmap whole;
      session.Decompress(format, frame, whole);
      const size_t stride = DibRowBytes(shape.width, 16);
      // Bottom-up into a bitmap like Decompress's, and top-down with wider rows.
      std::vector<uint8_t> bottomUp(whole.pixels.size(), 0);
      session.DecompressRows(format, frame,
                             {bottomUp.data() + (shape.height - 1) * stride, -static_cast<ptrdiff_t>(stride), CopyRow});
      EXPECT_EQ(bottomUp, whole.pixels);
      const size_t wide = stride + 8;
      std::vector<uint8_t> topDown(wide * shape.height, 0xEE);
      session.DecompressRows(format, frame, {topDown.data(), static_cast<ptrdiff_t>(wide), CopyRow});
      for (size_t row = 0; row < shape.height; ++row) {
        const uint8_t* expected = whole.pixels.data() + (shape.height - 1 - row) * stride;
        const uint8_t* got = topDown.data() + row * wide;
        EXPECT_EQ(std::memcmp(got, expected, size_t{shape.width} * 2), 0) << "row " << row;
        // Nothing past the row's pixels is written.
        EXPECT_EQ(got[size_t{shape.width} * 2], 0xEE) << "row " << row;
      }
    }
  }
}

TEST(DecompressRows, AShortFrameIsRefusedAsDecompressRefusesIt) {
  CodecSession session;
  const BitmapInfoHeader format = ZyuvFrameFormat(FormatVariant::Packed, 16, 8);
  const std::vector<uint8_t> frame(FrameBytesOccupied(FormatVariant::Packed, 16, 8) - 1);
  std::vector<uint8_t> rows(16 * 2 * 8);
  EXPECT_THROW(session.DecompressRows(format, frame, {rows.data(), 32, CopyRow}), FormatError);
}

}  // namespace
