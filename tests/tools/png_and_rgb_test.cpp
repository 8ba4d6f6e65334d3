/*
 * Checks 5-bit channel widening, the conversion of palettised and 16-bit bitmaps to 24 bits, and
 * PNG writing and reading. The PNG round trip takes ToRgb24 as its reference, so a wrong
 * conversion can fail that test too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "media/common/little_endian.h"
#include "media/common/tool_error.h"
#include "media/image/png_file.h"
#include "media/image/rgb24.h"
#include "media/image/rgb555_widening.h"
#include "tests/tools/test_bitmaps.h"

namespace {

TEST(Widen5, RepeatsTheTopBits) {
  // The top three bits are repeated at the low end: 15 gives 15 << 3 | 15 >> 2 = 120 + 3 = 123,
  // and 31 reaches the full 255.
  const struct {
    uint32_t five;
    uint8_t eight;
  } cases[] = {{0, 0}, {1, 8}, {15, 123}, {16, 132}, {30, 247}, {31, 255}};
  for (const auto& c : cases) EXPECT_EQ(Widen5(c.five), c.eight) << "5-bit " << c.five;
}

TEST(ToRgb24, ExpandsPalettesAndFiveBitChannels) {
  Bitmap palettised = MakeBitmap(3, 1, 8);
  palettised.pixels = {2, 0, 255, 0};
  // A colour table entry takes four bytes, so index 2 starts at byte 8 and index 255 at byte 1020.
  // The fourth byte of the pixel row is padding.
  palettised.colourTable[8] = 10, palettised.colourTable[9] = 20, palettised.colourTable[10] = 30;
  palettised.colourTable[1020] = 1, palettised.colourTable[1021] = 2, palettised.colourTable[1022] = 3;
  EXPECT_EQ(ToRgb24(palettised).pixels, (std::vector<uint8_t>{10, 20, 30, 0, 0, 0, 1, 2, 3, 0, 0, 0}));

  Bitmap fiveBit = MakeBitmap(2, 1, 16);
  StoreLe16(fiveBit.pixels.data(), 0x7C00);                    // red 31
  // Green 16 widens to 132 and blue 1 to 8; pixels are stored blue first, hence 8, 132, 0.
  StoreLe16(fiveBit.pixels.data() + 2, 0x8000 | 16 << 5 | 1);  // bit 15 ignored
  EXPECT_EQ(ToRgb24(fiveBit).pixels, (std::vector<uint8_t>{0, 0, 255, 8, 132, 0, 0, 0}));
}

TEST(PngFile, RoundTripsPicturesOfEveryDepthAsRgb) {
  for (uint16_t bitCount : kDibDepths) {
    for (uint16_t width : std::array<uint16_t, 3>{1, 3, 6}) {
      const Bitmap original = PatternBitmap(width, 4, bitCount);
      const Bitmap read = ParsePng(SerializePng(original));
      EXPECT_EQ(read.pixels, ToRgb24(original).pixels) << "depth " << bitCount << " width " << width;
    }
  }
}

// The zlib stream's header names the level class it was made with: 0 for
// the fastest levels, as kPngZlibLevel is.
TEST(PngFile, WritesAtTheStatedZlibLevel) {
  static_assert(kPngZlibLevel == 1);
  const std::vector<uint8_t> file = SerializePng(PatternBitmap(64, 64, 24));
  const std::string idat = "IDAT";
  const auto at = std::search(file.begin(), file.end(), idat.begin(), idat.end());
  ASSERT_NE(at, file.end());
  // The two zlib header bytes come straight after the four letters of the chunk id.
  const uint8_t method = at[4], flags = at[5];
  EXPECT_EQ(method & 0x0F, 8) << "deflate";
  EXPECT_EQ(flags >> 6, 0) << "compression level class";
}

TEST(PngFile, RefusesDamagedFiles) {
  const std::vector<uint8_t> file = SerializePng(PatternBitmap(8, 8, 24));
  EXPECT_THROW(ParsePng(std::vector<uint8_t>{1, 2, 3}), FormatError);
  // The cuts leave the signature alone, end inside the header chunk's CRC, halve the file, and
  // take the 12-byte IEND chunk with one byte before it.
  for (size_t length : {size_t{8}, size_t{30}, file.size() / 2, file.size() - 13}) {
    EXPECT_THROW(ParsePng(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<ptrdiff_t>(length))),
                 FormatError)
        << "cut to " << length;
  }
}

}  // namespace
