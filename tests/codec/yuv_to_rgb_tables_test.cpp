#include "codec/yuv_to_rgb_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kSentinel = 0x88;

std::vector<uint16_t> FilledYuvToRgbTable() {
  std::vector<uint16_t> table(kYuvToRgbEntries, 0x8888);
  FillYuvToRgbTable(table.data());
  return table;
}

uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  uint16_t word;
  std::memcpy(&word, bytes.data() + offset, sizeof word);
  return word;
}

TEST(YuvToRgbTable, KnownEntries) {
  struct Case {
    int16_t y, u, v;
    uint16_t index, entry;
  };
  const Case cases[] = {
      {0, 0, 0, 0x0000, 0x0421},
      {128, 0, 0, 0x4000, 0x4631},
      {248, 0, 0, 0x7C00, 0x7FFF},  // clamped to 247, so 31 and not 32
      {128, -128, -128, 0x4210, 0x0781},
      {128, 120, -128, 0x41F0, 0x06DF},
      // -16 x 456 / 256 = -28.5 must round away from zero (a half rounded up gives 0x1881).
      {32, -16, 8, 0x13C1, 0x18A1},
      // G = (1706 x 16 - 509 x 5 - 194 x 45) / 1000 = 16; a green weight of 1704 gives 15 (0x0446).
      {16, 16, -8, 0x085F, 0x0466},
      // The corners. R = 248 + 168.75 and B = 248 + 213.75 clamp to 247.
      {248, 120, 120, 0x7DEF, 0x7FFF},
      // B = 248 - 228 = 20, R = 248 - 181 = 67 (-180.5 away from zero), G = 385105 / 1000 clamps to 247.
      {248, -128, -128, 0x7E10, 0x27E3},
      // B = 213.75 -> 214, R = 169.22 -> 169, G = -127537 / 1000 clamps to 0.
      {0, 120, 120, 0x01EF, 0x583B},
      // B = -228 clamps to 0, R = 169, G clamps to 0.
      {0, -128, 120, 0x020F, 0x5821},
      // Everything below 0 clamps to black.
      {0, -128, -128, 0x0210, 0x0421},
  };
  const std::vector<uint16_t> table = FilledYuvToRgbTable();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Y " << c.y << " U " << c.u << " V " << c.v);
    EXPECT_EQ(YuvToRgb555(c.y, c.u, c.v), c.entry);
    EXPECT_EQ(table[c.index], c.entry);
  }
}

// With U and V held, a brighter Y never lowers a channel: R and B follow
// Y, and G gains more from Y than it loses to them. A table laid out with
// its fields in the wrong bits breaks this.
TEST(YuvToRgbTable, NoChannelIsZeroAndBrighterLumaNeverDarkensOne) {
  const std::vector<uint16_t> table = FilledYuvToRgbTable();
  for (size_t index = 0; index < kYuvToRgbEntries; ++index) {
    const uint16_t entry = table[index];
    ASSERT_EQ(entry & 0x8000u, 0u) << "index " << index;
    ASSERT_NE(entry & 0x7C00u, 0u) << "red of index " << index;
    ASSERT_NE(entry & 0x03E0u, 0u) << "green of index " << index;
    ASSERT_NE(entry & 0x001Fu, 0u) << "blue of index " << index;
    if (index < 1024) continue;
    const uint16_t darker = table[index - 1024];
    for (const uint16_t channel : {uint16_t{0x7C00}, uint16_t{0x03E0}, uint16_t{0x001F}})
      ASSERT_GE(entry & channel, darker & channel) << "index " << index << ", channel mask " << channel;
  }
}

TEST(ChromaNibbleTable, KnownWords) {
  struct Case {
    uint8_t u, v;
    size_t offset;
    uint16_t word;
  };
  const Case cases[] = {
      {0x00, 0x00, 0x0000, 0x0000}, {0x80, 0x80, 0x8080, 0xA000}, {0x12, 0x34, 0x3412, 0x0718},
      {0xFE, 0x00, 0x00FE, 0xCCC8}, {0x00, 0xFE, 0xFE00, 0x3332},
  };
  std::vector<uint8_t> table(kChromaNibbleTableBytes, kSentinel);
  FillChromaNibbleTable(table.data());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "U 0x" << int{c.u} << " V 0x" << int{c.v});
    EXPECT_EQ(ChromaNibbleWord(c.u, c.v), c.word);
    EXPECT_EQ(WordAt(table, c.offset), c.word);
  }
}

// Pixel k's nibble is U bits 7-2k, 6-2k then V bits 7-2k, 6-2k; reading the
// pairs back must give U and V again, and odd-V rows must stay as they were.
TEST(ChromaNibbleTable, EvenPairsHoldTheirBitsAndOddRowsStayUntouched) {
  std::vector<uint8_t> table(kChromaNibbleTableBytes, kSentinel);
  FillChromaNibbleTable(table.data());
  for (size_t offset = 0; offset < table.size(); offset += 2) {
    const size_t u = offset & 0xFFu;
    const size_t v = offset >> 8;
    const uint16_t word = WordAt(table, offset);
    if (v % 2 != 0) {
      ASSERT_EQ(word, 0x8888) << "odd V row at offset " << offset;
      continue;
    }
    size_t uBack = 0, vBack = 0;
    for (unsigned pixel = 0; pixel < 4; ++pixel) {
      const unsigned nibble = word >> (12 - 4 * pixel) & 15u;
      uBack = uBack << 2 | nibble >> 2;
      vBack = vBack << 2 | (nibble & 3u);
    }
    ASSERT_EQ(uBack, u) << "offset " << offset;
    ASSERT_EQ(vBack, v) << "offset " << offset;
  }
}

}  // namespace
