/*
 * Checks the BMP reader and writer against each other, then the reader alone on files that were
 * changed by hand. Valid files come from serializing pattern bitmaps, and the tests overwrite
 * header fields at fixed byte offsets, move bytes about or cut the end off. Files that are still
 * legal must parse to the expected pixels and colour table. The others must raise FormatError, and
 * the table of damaged headers also checks its text, so a file refused for some other reason
 * fails.
 */
#include "media/image/bmp_file.h"

#include <gtest/gtest.h>

#include <array>

#include <climits>
#include <functional>
#include <string>

#include "media/common/little_endian.h"
#include "media/common/tool_error.h"
#include "tests/tools/test_bitmaps.h"

namespace {

// Offsets of the fields a damaged header lies about.
constexpr size_t kPixelOffset = 10;
// Offsets count from the start of the file, so a field of the info header is at 14 plus its place
// there: the width is at 14 + 4 = 18.
constexpr size_t kHeaderSize = 14;
constexpr size_t kWidth = 18;
constexpr size_t kHeight = 22;
constexpr size_t kPlanes = 26;
constexpr size_t kBitCount = 28;
constexpr size_t kCompression = 30;
constexpr size_t kClrUsed = 46;

// Gives the error text, or a marker that holds none of the expected reasons, so an accepted file
// fails the search too. Exceptions of other types pass through and fail the test.
std::string RefusalOf(const std::vector<uint8_t>& file) {
  try {
    ParseBmp(file);
  } catch (const FormatError& error) {
    return error.what();
  }
  return "(accepted)";
}

TEST(BmpFile, RoundTripsEveryDepthAndAwkwardWidths) {
  for (uint16_t bitCount : kDibDepths) {
    // Rows are padded to 4 bytes. At 24 bits, widths 1, 2, 3 and 4 take 3, 6, 9 and 12 bytes,
    // which need 1, 2, 3 and 0 bytes of padding.
    for (uint16_t width : std::array<uint16_t, 7>{1, 2, 3, 4, 5, 7, 13}) {
      const Bitmap original = PatternBitmap(width, 3, bitCount);
      const Bitmap read = ParseBmp(SerializeBmp(original));
      SCOPED_TRACE("depth " + std::to_string(bitCount) + " width " + std::to_string(width));
      EXPECT_EQ(read.width, width);
      EXPECT_EQ(read.height, 3);
      EXPECT_EQ(read.bitCount, bitCount);
      EXPECT_EQ(read.pixels, original.pixels);
      EXPECT_EQ(read.colourTable, original.colourTable);
    }
  }
}

TEST(BmpFile, TopDownFileComesBackBottomUp) {
  const Bitmap original = PatternBitmap(5, 4, 24);
  std::vector<uint8_t> file = SerializeBmp(original);
  // A negative height marks rows stored from the top down.
  StoreLe32(file.data() + kHeight, static_cast<uint32_t>(-4));
  const size_t stride = DibRowBytes(5, 24);
  const size_t pixels = LoadLe32(file.data() + kPixelOffset);
  for (size_t row = 0; row < 4; ++row) {
    // Bitmap rows run bottom up, so file row 0 takes row 3, at 3 * 16 = 48 bytes into the
    // original.
    std::copy_n(original.pixels.begin() + static_cast<ptrdiff_t>((3 - row) * stride), stride,
                file.begin() + static_cast<ptrdiff_t>(pixels + row * stride));
  }
  const Bitmap read = ParseBmp(file);
  EXPECT_EQ(read.height, 4);
  EXPECT_EQ(read.pixels, original.pixels);
}

TEST(BmpFile, ShortColourTableLeavesTheRestBlack) {
  Bitmap original = PatternBitmap(4, 2, 8);
  std::vector<uint8_t> file = SerializeBmp(original);
  // Announce 2 entries and drop the other 254 from the file.
  StoreLe32(file.data() + kClrUsed, 2);
  const size_t tableStart = 14 + 40;
  // Two entries of 4 bytes stay, and bytes 62 to 1077 go: 1016 bytes, or 254 entries.
  file.erase(file.begin() + tableStart + 8, file.begin() + tableStart + 1024);
  // The pixels have moved up behind the short table, from 1078 to 62. The old offset would now
  // point past the end of the 70-byte file.
  StoreLe32(file.data() + kPixelOffset, static_cast<uint32_t>(tableStart + 8));
  const Bitmap read = ParseBmp(file);
  // Stops here on a wrong size, since the next checks step 8 bytes into the table.
  ASSERT_EQ(read.colourTable.size(), kColourTableBytes);
  EXPECT_TRUE(std::equal(read.colourTable.begin(), read.colourTable.begin() + 8, original.colourTable.begin()));
  EXPECT_TRUE(std::all_of(read.colourTable.begin() + 8, read.colourTable.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(read.pixels, original.pixels);
}

TEST(BmpFile, RefusesLyingOrUnsupportedHeaders) {
  const std::vector<uint8_t> valid8 = SerializeBmp(PatternBitmap(6, 3, 8));
  const std::vector<uint8_t> valid24 = SerializeBmp(PatternBitmap(6, 3, 24));
  // The returned function keeps its own copies of the offset and value, as it runs long after this
  // call has ended.
  auto set32 = [](size_t at, uint32_t value) {
    return [=](std::vector<uint8_t>& f) { StoreLe32(f.data() + at, value); };
  };
  auto set16 = [](size_t at, uint16_t value) {
    return [=](std::vector<uint8_t>& f) { StoreLe16(f.data() + at, value); };
  };
  // The damage is done to a copy of the base, and the reason is a part of the expected error text.
  struct Case {
    const char* name;
    const std::vector<uint8_t>* base;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", &valid24, [](std::vector<uint8_t>& f) { f.clear(); }, "not a BMP file"},
      {"other magic", &valid24, set16(0, 0x5089), "not a BMP file"},
      {"cut in the file header", &valid24, [](std::vector<uint8_t>& f) { f.resize(12); }, "cut short"},
      {"OS/2 core header", &valid24, set32(kHeaderSize, 12), "OS/2"},
      {"header size too small", &valid24, set32(kHeaderSize, 20), "header size 20"},
      {"header size past the end", &valid24, set32(kHeaderSize, 0x7FFFFFF0), "runs past the end"},
      {"header cut", &valid24, [](std::vector<uint8_t>& f) { f.resize(30); }, "runs past the end"},
      {"width 0", &valid24, set32(kWidth, 0), "width 0"},
      {"negative width", &valid24, set32(kWidth, static_cast<uint32_t>(-6)), "width -6"},
      {"width 65536", &valid24, set32(kWidth, 65536), "width 65536"},
      {"height 0", &valid24, set32(kHeight, 0), "height 0"},
      {"height INT32_MIN", &valid24, set32(kHeight, 0x80000000u), "height -2147483648"},
      {"two planes", &valid24, set16(kPlanes, 2), "plane count 2"},
      {"12-bit", &valid24, set16(kBitCount, 12), "unsupported depth of 12 bits"},
      {"2-bit", &valid24, set16(kBitCount, 2), "unsupported depth of 2 bits"},
      {"colour table of 17 for 4 bits", &valid8,
       [&](std::vector<uint8_t>& f) {
         StoreLe16(f.data() + kBitCount, 4);
         StoreLe32(f.data() + kClrUsed, 17);
       },
       "17 entries (at most 16)"},
      {"RLE8", &valid8, set32(kCompression, 1), "RLE8"},
      {"BITFIELDS at 24 bits", &valid24, set32(kCompression, 3), "BITFIELDS for 16 and 32 bits"},
      {"BITFIELDS masks that overlap", &valid24,
       [&](std::vector<uint8_t>& f) {
         StoreLe16(f.data() + kBitCount, 16);
         StoreLe32(f.data() + kCompression, 3);
         // The masks follow the 40-byte info header, at 14 + 40 = 54. The first two both claim bit
         // 11 (0x0800).
         StoreLe32(f.data() + 54, 0xF800);
         StoreLe32(f.data() + 58, 0x0FE0);
         StoreLe32(f.data() + 62, 0x001F);
       },
       "are not separate runs of bits"},
      {"BITFIELDS mask of no bits", &valid24,
       [&](std::vector<uint8_t>& f) {
         StoreLe16(f.data() + kBitCount, 16);
         StoreLe32(f.data() + kCompression, 3);
         StoreLe32(f.data() + 54, 0);
       },
       "are not separate runs of bits"},
      {"BITFIELDS masks past the end", &valid24,
       [&](std::vector<uint8_t>& f) {
         StoreLe32(f.data() + kCompression, 3);
         StoreLe16(f.data() + kBitCount, 32);
         // Three masks of 4 bytes would end at 66, so this cuts into the second.
         f.resize(60);
       },
       "masks run past the end of the file"},
      {"colour table of 257", &valid8, set32(kClrUsed, 257), "257 entries"},
      {"colour table past the end", &valid8, [](std::vector<uint8_t>& f) { f.resize(600); }, "colour table runs past"},
      {"pixels inside the headers", &valid8, set32(kPixelOffset, 54), "lies inside the headers"},
      {"pixel offset past the end", &valid24, set32(kPixelOffset, 0xFFFFFFF0), "runs past the end of the file"},
      {"last byte missing", &valid24, [](std::vector<uint8_t>& f) { f.pop_back(); }, "runs past the end of the file"},
      {"huge picture in a small file", &valid24,
       [](std::vector<uint8_t>& f) {
         // A row is 65535 * 3 = 196605 bytes, padded to 196608, and 65535 rows make 12884705280,
         // which does not fit in 32 bits.
         StoreLe32(f.data() + kWidth, 65535);
         StoreLe32(f.data() + kHeight, 65535);
       },
       "pixel data of 12884705280 bytes"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = *c.base;
    c.damage(file);
    EXPECT_NE(RefusalOf(file).find(c.reason), std::string::npos)
        << c.name << ": refused with \"" << RefusalOf(file) << "\"";
  }
}

// Tries each length from 0 to one byte short of the whole, so cuts fall in the headers, any colour
// table and the pixels.
TEST(BmpFile, EveryShortenedFileIsRefused) {
  for (uint16_t bitCount : kDibDepths) {
    const std::vector<uint8_t> file = SerializeBmp(PatternBitmap(5, 2, bitCount));
    for (size_t length = 0; length < file.size(); ++length) {
      const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(length));
      EXPECT_THROW(ParseBmp(cut), FormatError) << "depth " << bitCount << " cut to " << length << " bytes";
    }
  }
}

}  // namespace
