/*
 * Tests the path from DIB pixels to Truncated and Packed frames. Rows of 8 and 16 bits are first
 * expanded to a staged form of three bytes a pixel, four staged pixels become one group record of
 * luma and colour differences, and the records are packed into frame bytes, the last row in memory
 * first. Fixed tables pin the values of each step; the size and width tests then compare two
 * encodes with each other, so they rely on those tables for the actual bytes.
 */
#include "codec/truncated_packed_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "codec/dib_pixels.h"
#include "codec/zyuv_formats.h"
#include "tests/codec/encoder_test_pictures.h"

namespace {

using enum FormatVariant;

// Rows follow each other without padding, so a row takes 3 x width bytes, the pitch that Encode
// passes on.
std::vector<uint8_t> Staged(const std::vector<Bgr>& pixels) {
  std::vector<uint8_t> staged;
  for (const Bgr& p : pixels) staged.insert(staged.end(), {p.blue, p.green, p.red});
  return staged;
}

TEST(MakeGroupRecord, ConvertsTheReferenceGroups) {
  struct RecordCase {
    const char* name;
    std::vector<Bgr> pixels;
    uint8_t luma[4];
    int8_t u, v;
  };
  // The differences are signed and taken from the whole group: the mixed group expects 20 and 26,
  // not the -42 and 126 of its first pixel, red. In the last case a green of 4 gives luma (150 x 4
  // + 128) >> 8 = 2 while blue and red stay 0, so both differences lie just below zero and must
  // come out as -1.
  const RecordCase cases[] = {
      {"white", std::vector<Bgr>(4, {255, 255, 255}), {254, 254, 254, 254}, 0, 0},
      {"black", std::vector<Bgr>(4, {0, 0, 0}), {0, 0, 0, 0}, 0, 0},
      {"grey", std::vector<Bgr>(4, {128, 128, 128}), {128, 128, 128, 128}, 0, 0},
      {"red", std::vector<Bgr>(4, {0, 0, 255}), {76, 76, 76, 76}, -42, 126},
      {"blue", std::vector<Bgr>(4, {255, 0, 0}), {28, 28, 28, 28}, 125, -20},
      {"green", std::vector<Bgr>(4, {0, 255, 0}), {148, 148, 148, 148}, -82, -105},
      {"red, blue, black, white averaged",
       {{0, 0, 255}, {255, 0, 0}, {0, 0, 0}, {255, 255, 255}},
       {76, 28, 0, 254},
       20,
       26},
      {"small negative differences round down, not to 0",
       {{0, 4, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
       {2, 0, 0, 0},
       -1,
       -1},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> staged = Staged(c.pixels);
    const GroupRecord record = MakeGroupRecord(staged.data());
    for (int k = 0; k < 4; ++k) EXPECT_EQ(record.luma[k], c.luma[k]) << "luma " << k;
    EXPECT_EQ(record.blueDiff, c.u);
    EXPECT_EQ(record.redDiff, c.v);
  }
}

// Luma comes from tables; it must be the plain rounded weighted sum with
// bit 0 cleared.
TEST(MakeGroupRecord, MatchesThePlainLumaForEveryColour) {
  unsigned mismatches = 0;
  for (unsigned blue = 0; blue < 256; ++blue) {
    for (unsigned green = 0; green < 256; ++green) {
      for (unsigned red = 0; red < 256; ++red) {
        const uint8_t pixel[3] = {static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red)};
        uint8_t staged[12];
        for (int k = 0; k < 4; ++k) std::memcpy(staged + 3 * k, pixel, 3);
        // The weights add up to 256, so white gives (65280 + 128) >> 8 = 255 and still fits a
        // byte; clearing bit 0 makes it 254. Pure red gives 77, stored as 76.
        const unsigned plainLuma = ((77 * red + 150 * green + 29 * blue + 128) >> 8) & ~1u;
        // All four pixels have the same colour, so one luma of the group is enough.
        mismatches += MakeGroupRecord(staged).luma[2] != plainLuma;
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

// Encodes a staged frame and checks that exactly its bytes were written.
std::vector<uint8_t> Encode(std::vector<uint8_t> staging, uint16_t width, uint16_t height, uint16_t outputWidth,
                            FormatVariant variant, size_t frameBytes) {
  std::vector<uint8_t> output;
  const std::string fault = CheckWritesExactly(
      frameBytes,
      [&](uint8_t* out) {
        // The pitch follows the staging width, not outputWidth, so each row is found even when
        // fewer columns are coded.
        EncodeTruncatedPacked(staging.data(), size_t{3} * width, out, width, height, outputWidth, variant);
      },
      output);
  EXPECT_EQ(fault, "");
  // Cut to the frame's length, so that callers can compare whole vectors.
  output.resize(frameBytes);
  return output;
}

TEST(EncodeTruncatedPacked, PacksTheReferenceFrames) {
  struct FrameCase {
    const char* name;
    uint16_t width;
    std::vector<Bgr> pixels;  // rows first in memory first
    // Four bytes a group, for pixels 1, 0, 3, 2 in that order: luma bits 7-3 in the low five bits,
    // three chroma bits above them. For red, luma 76 >> 3 = 9; V 126 (0x7E) puts 011 and 111 into
    // bytes 0 and 2, U -42 (0xD6) puts 110 and 101 into bytes 1 and 3, giving 69 C9 E9 A9.
    std::vector<uint8_t> truncated;
    // Six bytes a group. Bytes 3 and 4 are the lumas of pixels 1 and 3; pixel 0 is split over
    // bytes 0 (low nibble, on top) and 1, pixel 2 likewise over bytes 5 and 2. The four nibbles
    // left hold two bits of U above two of V: red's 0xD6 and 0x7E give D, 7, 7, A in bytes 1, 0,
    // 2, 5. Bit 0 of U and V is dropped: blue's U 125 ends in 01, yet its last nibble is 0.
    std::vector<uint8_t> packed;
  };
  const std::vector<Bgr> white(4, {255, 255, 255});
  const std::vector<Bgr> black(4, {0, 0, 0});
  const std::vector<Bgr> grey(4, {128, 128, 128});
  const std::vector<Bgr> red(4, {0, 0, 255});
  const std::vector<Bgr> blue(4, {255, 0, 0});
  const std::vector<Bgr> green(4, {0, 255, 0});
  // In the two-row case the frame starts with the second row in memory: its Packed bytes 3 and 4
  // are 0x4C and 0x80, the lumas of that row's red and grey pixels.
  const FrameCase cases[] = {
      {"white", 4, white, {0x1F, 0x1F, 0x1F, 0x1F}, {0xE0, 0x0F, 0x0F, 0xFE, 0xFE, 0xE0}},
      {"black", 4, black, {0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {"grey", 4, grey, {0x10, 0x10, 0x10, 0x10}, {0x00, 0x08, 0x08, 0x80, 0x80, 0x00}},
      {"red", 4, red, {0x69, 0xC9, 0xE9, 0xA9}, {0xC7, 0xD4, 0x74, 0x4C, 0x4C, 0xCA}},
      {"blue", 4, blue, {0xE3, 0x63, 0x63, 0xE3}, {0xCE, 0x71, 0xF1, 0x1C, 0x1C, 0xC0}},
      {"green", 4, green, {0x92, 0xB2, 0xB2, 0x72}, {0x49, 0xA9, 0xD9, 0x94, 0x94, 0x4A}},
      {"two rows, the top one first",
       8,
       {{10, 200, 30},
        {250, 10, 5},
        {0, 0, 0},
        {255, 255, 255},
        {90, 60, 30},
        {30, 60, 90},
        {200, 100, 0},
        {5, 250, 250},
        {255, 0, 0},
        {0, 0, 255},
        {0, 255, 0},
        {128, 128, 128},
        {17, 34, 51},
        {240, 230, 220},
        {1, 2, 3},
        {100, 149, 237}},
       {0x09, 0x03, 0x10, 0x12, 0x1C, 0xE4, 0x75, 0xA0, 0xE4, 0x0F, 0x5F, 0x60, 0xE8, 0xE6, 0xBB, 0x8A},
       {0xC0, 0x01, 0x09, 0x4C, 0x80, 0x40, 0x4C, 0xC2, 0x70, 0xE4, 0xAA, 0x20,
        0xE2, 0x37, 0xE0, 0x24, 0xFE, 0x00, 0x6F, 0xF3, 0x15, 0x42, 0xDE, 0x0A}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto height = static_cast<uint16_t>(c.pixels.size() / c.width);
    const std::vector<uint8_t> staged = Staged(c.pixels);
    EXPECT_EQ(Encode(staged, c.width, height, c.width, Truncated, c.truncated.size()), c.truncated);
    // Every variant value but Truncated's gives Packed.
    for (const uint8_t number : {uint8_t{1}, uint8_t{2}, uint8_t{255}}) {
      const auto variant = static_cast<FormatVariant>(number);
      EXPECT_EQ(Encode(staged, c.width, height, c.width, variant, c.packed.size()), c.packed)
          << "variant " << int{number};
    }
  }
}

// The staged form of the test picture: 3 x width bytes a row.
std::vector<uint8_t> StagedPicture(uint16_t width, uint16_t height) {
  // A colour is chosen by column and row, not by width, so a narrower picture equals the left part
  // of a wider one; the tests that crop depend on this.
  std::vector<Bgr> pixels;
  for (unsigned row = 0; row < height; ++row) {
    for (unsigned x = 0; x < width; ++x) pixels.push_back(TestColour(PictureIndex(x, row)));
  }
  return Staged(pixels);
}

// The DIB ends at the row's last pixel and the staging buffer at the
// frame's last byte, so ASan shows any access past either; the 8-bit colour
// table carries a junk reserved byte.
TEST(Staging, ExpandsEveryDepthAndSize) {
  for (uint16_t height = 0; height <= 3; ++height) {
    for (uint16_t width = 0; width <= 13; ++width) {
      const std::vector<uint8_t> expected = StagedPicture(width, height);
      // 24-bit rows are read in place, unstaged.
      for (const uint16_t bitCount : {uint16_t{8}, uint16_t{16}}) {
        SCOPED_TRACE(std::to_string(bitCount) + "-bit " + std::to_string(width) + " x " + std::to_string(height));
        const TestDib dib = MakeTestDib(bitCount, width, height, width, 0xFF);
        // Exactly 3 x width x height bytes, prefilled so that a byte left unwritten shows up in
        // the comparison; an empty picture expects an empty buffer.
        std::vector<uint8_t> staging(expected.size(), kSentinel);
        const uint8_t* pixels = dib.pixels.data();
        uint8_t* staged = staging.data();
        if (bitCount == 8) StageFrom8(pixels, staged, width, height, dib.colourTable.data());
        if (bitCount == 16) StageFrom16(pixels, staged, width, height);
        EXPECT_EQ(staging, expected);
      }
    }
  }
}

TEST(Staging, Expands555Fields) {
  // 7FFF, FFFF (bit 15 ignored), 7C00, 03E0, 001F, 0421: every field on its own
  const std::vector<uint8_t> pixels = {0xFF, 0x7F, 0xFF, 0xFF, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x21, 0x04};
  std::vector<uint8_t> staging(18, kSentinel);
  StageFrom16(pixels.data(), staging.data(), 6, 1);
  // Each field is multiplied by 8 with zeros below, so 31 becomes 248 and not 255. Three bytes a
  // pixel, blue first: 0x7C00 gives 0, 0, 248 and 0x0421, with 1 in each field, gives 8, 8, 8.
  const std::vector<uint8_t> expected = {248, 248, 248, 248, 248, 248, 0, 0, 248, 0, 248, 0, 248, 0, 0, 8, 8, 8};
  EXPECT_EQ(staging, expected);
}

// Rows shorter than a group and no rows included: exactly 4 x G x H or
// 6 x G x H bytes are written, and columns past 4 x G change nothing.
TEST(EncodeTruncatedPacked, WritesExactlyItsFrameForEverySize) {
  for (const FormatVariant variant : {Truncated, Packed}) {
    for (uint16_t height = 0; height <= 3; ++height) {
      for (uint16_t width = 0; width <= 13; ++width) {
        SCOPED_TRACE(std::string(variant == Truncated ? "Truncated " : "Packed ") + std::to_string(width) + " x " +
                     std::to_string(height));
        // Division rounds down to whole groups: 13 gives 12, and 3 gives 0, an empty frame.
        const auto coded = static_cast<uint16_t>(width / 4 * 4);
        const size_t bytes = FrameBytesOccupied(variant, width, height);
        EXPECT_EQ(Encode(StagedPicture(width, height), width, height, width, variant, bytes),
                  Encode(StagedPicture(coded, height), coded, height, coded, variant, bytes));
      }
    }
  }
}

// The group count follows the smaller width: a wider output header gets
// shorter rows, one narrower than the staging codes its left part.
TEST(EncodeTruncatedPacked, TakesTheGroupCountFromTheSmallerWidth) {
  struct WidthCase {
    uint16_t width, outputWidth, codedWidth;
  };
  // The smaller width is rounded down to whole groups: 13 and 6 give one group, so 4 columns, and
  // a 3 on either side gives none.
  const WidthCase cases[] = {{8, 12, 8}, {8, 15, 8}, {12, 8, 8}, {13, 6, 4}, {3, 8, 0}, {8, 3, 0}};
  // More than one row, so that a wrong step from row to row would change the bytes: at width 13
  // and output width 6 the encoder uses 12 of each row's 39 bytes.
  const uint16_t height = 3;
  for (const FormatVariant variant : {Truncated, Packed}) {
    for (const WidthCase& c : cases) {
      SCOPED_TRACE("width " + std::to_string(c.width) + ", output width " + std::to_string(c.outputWidth));
      const uint16_t coded = c.codedWidth;
      const size_t bytes = FrameBytesOccupied(variant, coded, height);
      const std::vector<uint8_t> staged = StagedPicture(c.width, height);
      EXPECT_EQ(Encode(staged, c.width, height, c.outputWidth, variant, bytes),
                Encode(StagedPicture(coded, height), coded, height, coded, variant, bytes));
    }
  }
}

}  // namespace
