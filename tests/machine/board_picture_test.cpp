// Streams of YUV and RGB words written into the frame-buffer window, and the
// picture the board then holds.
#include <gtest/gtest.h>

#include <vector>

#include "machine/board_picture.h"
#include "tests/machine/machine_test_support.h"

namespace {

using namespace machine_test;

struct BoardFixture {
  Machine m;
  uint16_t window = 0;

  bool Program(uint8_t format, bool signedChroma, uint16_t width4, uint16_t height) {
    window = MapWindow(m);
    return window != 0 && ProgramFrame(m, format, signedChroma, width4, height);
  }
};

TEST(BoardColour, ConversionUsesTheCodecConstantsAtEightBits) {
  struct Case {
    uint8_t y;
    int8_t u;
    int8_t v;
    Rgb8 expected;
  };
  // The codec's 5-bit entries for the same samples are the top bits of these,
  // rounded: (128,0,0) -> 17,17,17; (128,-128,-128) -> 1,28,1; (32,-16,8) -> 6,5,1.
  const Case cases[] = {
      {0, 0, 0, {0, 0, 0}},
      {128, 0, 0, {128, 128, 128}},
      {255, 0, 0, {255, 255, 255}},
      {128, -128, -128, {0, 218, 0}},
      {32, -16, 8, {43, 32, 3}},  // -16 * 456 / 256 = -28.5 rounds away from zero
      {128, 120, -128, {0, 168, 255}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoardYuvColour(c.y, c.u, c.v), c.expected) << "Y " << int(c.y) << " U " << int(c.u) << " V " << int(c.v);
  }
  EXPECT_EQ(BoardRgbColour(0x0F31), (Rgb8{255, 51, 17}));
  EXPECT_EQ(BoardRgbColour(0xF000), (Rgb8{0, 0, 0})) << "bits 15-12 are not colour";
}

TEST(BoardPicture, YuvStreamFillsRowsTopFirstInBothChromaEncodings) {
  struct Case {
    const char* name;
    bool signedChroma;
    std::vector<uint16_t> group;  // one group of four words
    uint8_t y[4];
    int8_t u;
    int8_t v;
  };
  const Case cases[] = {
      // A Truncated group 0x08, 0x48, 0x08, 0x08: U bits 7-6 = 01, V 0.
      {"truncated", true, {0x0440, 0x0040, 0x0040, 0x0040}, {0x40, 0x40, 0x40, 0x40}, 0x40, 0},
      // The first group of a Compressed row: U = V = 0x80 offset by 128 is 0;
      // bits 15-12 of pixels 1 and 3 repeat the nibbles and are ignored.
      {"compressed", false, {0x0A80, 0xA082, 0x0084, 0x0082}, {0x80, 0x82, 0x84, 0x82}, 0, 0},
      // Every chroma bit: U = 0b10110100, V = 0b01101000 (pixel k carries bits 7-2k, 6-2k).
      {"all nibbles", true, {0x0910, 0x0E20, 0x0630, 0x0040}, {0x10, 0x20, 0x30, 0x40}, int8_t(0xB4), 0x68},
  };
  for (const Case& c : cases) {
    BoardFixture f;
    ASSERT_TRUE(f.Program(kFormatYuv, c.signedChroma, 8, 3)) << c.name;
    // Row r holds the group with Y raised by r, so row order shows.
    std::vector<uint16_t> stream;
    for (uint16_t row = 0; row < 3; ++row) {
      for (int g = 0; g < 2; ++g) {
        for (uint16_t word : c.group) stream.push_back(static_cast<uint16_t>(word + row));
      }
    }
    Stream(f.m, f.window, stream);
    const Image picture = BoardPicture(f.m.board);
    ASSERT_EQ(picture.width, 8) << c.name;
    ASSERT_EQ(picture.height, 3) << c.name;
    for (int32_t row = 0; row < 3; ++row) {
      for (int32_t x = 0; x < 8; ++x) {
        const auto y = static_cast<uint8_t>(c.y[x % 4] + row);
        EXPECT_EQ(picture.At(x, row), BoardYuvColour(y, c.u, c.v)) << c.name << " at " << x << "," << row;
      }
    }
    EXPECT_EQ(f.m.board.framesCompleted, 1u) << c.name;
    EXPECT_EQ(f.m.board.wordsDropped, 0u) << c.name;
  }
}

TEST(BoardPicture, RgbStreamShowsTwelveBitColours) {
  BoardFixture f;
  ASSERT_TRUE(f.Program(kFormatRgb, false, 4, 2));
  Stream(f.m, f.window, {0x0F00, 0x00F0, 0x000F, 0x0FFF, 0x0F31, 0x0F81, 0x0000, 0x0888});
  const Image picture = BoardPicture(f.m.board);
  const Rgb8 expected[8] = {{255, 0, 0},   {0, 255, 0},    {0, 0, 255}, {255, 255, 255},
                            {255, 51, 17}, {255, 136, 17}, {0, 0, 0},   {136, 136, 136}};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(picture.At(i % 4, i / 4), expected[i]) << "pixel " << i;
}

TEST(BoardPicture, StreamWrapsToTheNextFrameAndRestartsAtEachProgramming) {
  BoardFixture f;
  ASSERT_TRUE(f.Program(kFormatRgb, false, 4, 1));
  Stream(f.m, f.window, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(f.m.board.frameBuffer, (std::vector<uint16_t>{5, 6, 3, 4})) << "the second frame began at the top-left";
  EXPECT_EQ(f.m.board.framesCompleted, 1u);
  ASSERT_TRUE(ProgramFrame(f.m, kFormatRgb, false, 4, 1));
  Stream(f.m, f.window, {7});
  EXPECT_EQ(f.m.board.frameBuffer, (std::vector<uint16_t>{7, 6, 3, 4}))
      << "a programming run with the same geometry keeps the picture and restarts the stream";
}

TEST(BoardPicture, WordsAreOnlyTakenWhileRegister21Bit5IsSet) {
  BoardFixture f;
  ASSERT_TRUE(f.Program(kFormatRgb, false, 4, 1));
  ChangeRegister(f.m, 21, 0xDF, 0);
  Stream(f.m, f.window, {1, 2});
  PortOut16(f.m, 0x2AD, 0x2015);  // the RGB upload's "on" write before each row
  Stream(f.m, f.window, {3, 4});
  PortOut16(f.m, 0x2AD, 0x0015);  // and its "off" write after it
  Stream(f.m, f.window, {5});
  EXPECT_EQ(f.m.board.frameBuffer, (std::vector<uint16_t>{3, 4, 0, 0}));
  EXPECT_EQ(f.m.board.wordsReceived, 5u);
  EXPECT_EQ(f.m.board.wordsDropped, 3u);
}

TEST(BoardPicture, InputFormatAndChromaRegistersChooseTheDecoding) {
  BoardFixture f;
  ASSERT_TRUE(f.Program(kFormatYuv, true, 4, 1));
  Stream(f.m, f.window, {0x0A80, 0x0080, 0x0080, 0x0080});  // U = V = 0x80
  EXPECT_EQ(BoardPicture(f.m.board).At(0, 0), BoardYuvColour(0x80, -128, -128));
  ChangeRegister(f.m, 150, 0xFE, 0);
  EXPECT_EQ(BoardPicture(f.m.board).At(0, 0), BoardYuvColour(0x80, 0, 0)) << "offset by 128";
  ChangeRegister(f.m, 57, 0xFC, 1);
  EXPECT_EQ(BoardPicture(f.m.board).At(0, 0), BoardRgbColour(0x0A80));
  ChangeRegister(f.m, 57, 0xFC, 2);
  EXPECT_EQ(BoardPicture(f.m.board).At(0, 0), (Rgb8{0, 0, 0})) << "formats 2 and 3 show nothing";
}

TEST(BoardPicture, FrameLargerThanTheBoardsMemoryKeepsTheRowsThatFit) {
  BoardFixture f;
  ASSERT_TRUE(f.Program(kFormatRgb, false, 4096, 256));  // 2 MB of words
  EXPECT_EQ(f.m.board.frameBuffer.size(), kBoardMemoryWords);
  const std::vector<uint16_t> row(4096, 0x0FFF);
  for (int y = 0; y < 256; ++y) Stream(f.m, f.window, row);
  EXPECT_EQ(f.m.board.wordsOverflowed, 4096u * 256u - kBoardMemoryWords);
  EXPECT_EQ(f.m.board.framesCompleted, 1u);
  const Image picture = BoardPicture(f.m.board);
  EXPECT_EQ(picture.height, 128);
  EXPECT_EQ(picture.At(4095, 127), (Rgb8{255, 255, 255}));
}

}  // namespace
