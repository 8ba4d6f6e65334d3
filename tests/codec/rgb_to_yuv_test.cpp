/*
 * Checks the colour conversion by exact comparison. A short table of colours fixes the expected
 * values, then full sweeps hold the results against plain arithmetic for each 24-bit colour and
 * against the widened fields for each 16-bit word. The fetches of four pixels from 8, 16 and 24
 * bits are tested last, with group values that match those of single colours. Pixels and colour
 * table entries are in blue, green, red order throughout.
 */
#include "codec/rgb_to_yuv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct ColourCase {
  uint8_t blue, green, red;
  YuvSample expected;
};

TEST(RgbToYuv, ConvertsTheReferenceColours) {
  // Luma is rounded down: pure red gives 299 x 255 / 1000 = 76.245, expected as 76, and pure green
  // 149.685, expected as 149. Black, greys and white have U and V at 128, the offset that stands
  // for no colour.
  const ColourCase cases[] = {
      {255, 255, 255, {255, 128, 128}}, {0, 0, 0, {0, 128, 128}},         {255, 0, 0, {29, 255, 108}},
      {0, 255, 0, {149, 45, 23}},       {0, 0, 255, {76, 86, 255}},       {0, 255, 255, {225, 2, 149}},
      {128, 128, 128, {128, 128, 128}}, {248, 248, 248, {248, 128, 128}},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE("blue " + std::to_string(c.blue) + " green " + std::to_string(c.green) + " red " +
                 std::to_string(c.red));
    const YuvSample yuv = RgbToYuv(c.blue, c.green, c.red);
    EXPECT_EQ(yuv.y, c.expected.y);
    EXPECT_EQ(yuv.u, c.expected.u);
    EXPECT_EQ(yuv.v, c.expected.v);
    EXPECT_EQ(RgbToLuma(c.blue, c.green, c.red), c.expected.y);
  }
}

// The conversion has no limits: it relies on U and V staying within 2..255.
// Luma comes from tables; it must be the plain weighted sum, rounded down,
// on both paths.
TEST(RgbToYuv, StaysInRangeAndMatchesThePlainLumaForEveryColour) {
  // Misses are counted and asserted once after the loops, since an expectation per colour could
  // print millions of failures.
  unsigned outOfRange = 0;
  unsigned lumaMismatches = 0;
  for (unsigned blue = 0; blue < 256; ++blue) {
    for (unsigned green = 0; green < 256; ++green) {
      for (unsigned red = 0; red < 256; ++red) {
        const auto b = static_cast<uint8_t>(blue);
        const auto g = static_cast<uint8_t>(green);
        const auto r = static_cast<uint8_t>(red);
        const YuvSample yuv = RgbToYuv(b, g, r);
        // In eight bits 256 and 257 wrap to 0 and 1, so the test against 2 also catches a sum just
        // past the top.
        outOfRange += yuv.u < 2 || yuv.v < 2;
        const unsigned plainLuma = (299 * red + 587 * green + 114 * blue) / 1000;
        lumaMismatches += yuv.y != plainLuma || RgbToLuma(b, g, r) != plainLuma;
      }
    }
  }
  EXPECT_EQ(outOfRange, 0u);
  EXPECT_EQ(lumaMismatches, 0u);
}

// The 16-bit fetch takes luma from per-byte tables: every word must give
// the luma and colour of its fields widened by three bits.
TEST(FetchGroup, Converts555WordsAsTheirWidenedColour) {
  unsigned mismatches = 0;
  for (unsigned word = 0; word < 0x10000; ++word) {
    const auto low = static_cast<uint8_t>(word);
    const auto high = static_cast<uint8_t>(word >> 8);
    // The same word four times, low byte first: all four lumas must agree, and the chroma is the
    // same whichever pixel it is taken from.
    const std::vector<uint8_t> pixels = {low, high, low, high, low, high, low, high};
    const auto blue = static_cast<uint8_t>((word & 0x1F) * 8);
    const auto green = static_cast<uint8_t>((word >> 5 & 0x1F) * 8);
    // The mask drops bit 15, so 0x8000 must convert like 0; 0x7C00 gives red 31 x 8 = 248.
    const auto red = static_cast<uint8_t>((word >> 10 & 0x1F) * 8);
    const YuvSample yuv = RgbToYuv(blue, green, red);
    const YuvGroup group = FetchGroup16(pixels.data());
    mismatches += group.u != yuv.u || group.v != yuv.v;
    for (int k = 0; k < 4; ++k) mismatches += group.y[k] != yuv.y;
  }
  EXPECT_EQ(mismatches, 0u);
}

struct FetchCase {
  const char* name;
  unsigned bitCount;
  std::vector<uint8_t> pixels;  // exactly the group's bytes
  YuvGroup expected;
};

// Palette entries the 8-bit cases use; every other entry is junk.
std::vector<uint8_t> TestPalette(uint8_t reserved) {
  std::vector<uint8_t> table(256 * 4, 0x5A);
  // index, blue, green, red
  const uint8_t entries[][4] = {{7, 0, 0, 255}, {200, 255, 0, 0}, {1, 0, 255, 0}, {255, 255, 255, 255}};
  for (const auto& e : entries) {
    table[e[0] * 4u + 0] = e[1];
    table[e[0] * 4u + 1] = e[2];
    table[e[0] * 4u + 2] = e[3];
    table[e[0] * 4u + 3] = reserved;
  }
  return table;
}

TEST(FetchGroup, ReadsEachDepth) {
  // U and V come from the group's first pixel alone: red followed by three blues expects 86 and
  // 255, the values of pure red, while each luma follows its own pixel. Full red in 16 bits is
  // 248, not 255, hence luma 299 x 248 / 1000 = 74.
  const FetchCase cases[] = {
      {"24-bit red, then blue", 24, {0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 0, 0}, {{76, 29, 29, 29}, 86, 255}},
      {"24-bit green, white, black, grey",
       24,
       {0, 255, 0, 255, 255, 255, 0, 0, 0, 128, 128, 128},
       {{149, 255, 0, 128}, 45, 23}},
      {"16-bit 7FFF", 16, {0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F}, {{248, 248, 248, 248}, 128, 128}},
      {"16-bit FFFF ignores bit 15",
       16,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       {{248, 248, 248, 248}, 128, 128}},
      {"16-bit red, green, blue, black fields",
       16,
       {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x00, 0x80},
       {{74, 145, 28, 0}, 87, 251}},
      {"8-bit red, then blue", 8, {7, 200, 200, 200}, {{76, 29, 29, 29}, 86, 255}},
      {"8-bit green, white, red, blue", 8, {1, 255, 7, 200}, {{149, 255, 76, 29}, 45, 23}},
  };
  for (const FetchCase& c : cases) {
    // The fourth byte of a colour table entry must not affect the result, so both values share one
    // expectation.
    for (const uint8_t reserved : {uint8_t{0}, uint8_t{0xFF}}) {
      SCOPED_TRACE(std::string(c.name) + ", reserved byte " + std::to_string(reserved));
      const std::vector<uint8_t> palette = TestPalette(reserved);
      const std::vector<uint8_t> pixels = c.pixels;  // on the heap, so ASan sees its end
      const YuvGroup group = c.bitCount == 8    ? FetchGroup8(pixels.data(), palette.data())
                             : c.bitCount == 16 ? FetchGroup16(pixels.data())
                                                : FetchGroup24(pixels.data());
      for (int k = 0; k < 4; ++k) EXPECT_EQ(group.y[k], c.expected.y[k]) << "y" << k;
      EXPECT_EQ(group.u, c.expected.u);
      EXPECT_EQ(group.v, c.expected.v);
    }
  }
}

}  // namespace
