#include "codec/compressed_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec/rgb_to_yuv.h"
#include "codec/zyuv_formats.h"
#include "tests/codec/encoder_test_pictures.h"

namespace {

using enum FormatVariant;

TEST(QuantiserTable, MapsEachDifferenceRangeToItsCode) {
  struct Range {
    int first, last;  // signed differences
    uint8_t code;
  };
  const Range ranges[] = {
      {0, 3, 0},      {4, 11, 1},     {12, 19, 2},    {20, 31, 3},   {32, 47, 4},    {48, 71, 5},
      {72, 95, 6},    {96, 127, 7},   {-128, -97, 8}, {-96, -73, 9}, {-72, -49, 10}, {-48, -33, 11},
      {-32, -21, 12}, {-20, -13, 13}, {-12, -5, 14},  {-4, -1, 15},
  };
  unsigned covered = 0;
  for (const Range& r : ranges) {
    for (int d = r.first; d <= r.last; ++d, ++covered) {
      EXPECT_EQ(quantiserTable[static_cast<uint8_t>(d)], r.code) << "difference " << d;
    }
  }
  EXPECT_EQ(covered, 256u);
}

TEST(QuantiseStep, CodesTheReferenceSteps) {
  struct StepCase {
    uint8_t predictor, target, code, newPredictor;
  };
  const StepCase cases[] = {
      {128, 128, 0, 130},                                         // no zero step
      {130, 128, 15, 128}, {124, 128, 1, 132},                    // a difference of 4 takes +8
      {117, 250, 7, 229},                                         // -112 wraps to 5: +112 instead
      {254, 255, 15, 252},                                        // +2 wraps to 0: -2 instead
      {0, 255, 15, 254},                                          // -2 wraps to 254, which is near: kept
      {1, 0, 0, 3},                                               // -2 wraps to 255: +2 instead
      {80, 0, 10, 20},                                            // -84 wraps to 252: -60 instead
      {255, 0, 0, 1},      {0, 127, 7, 112},   {200, 20, 6, 28},  // -180 is +76 modulo 256
      {20, 200, 9, 192},                                          // +180 is -76 modulo 256
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE("predictor " + std::to_string(c.predictor) + ", target " + std::to_string(c.target));
    const QuantisedStep step = QuantiseStep(c.target, c.predictor);
    EXPECT_EQ(step.code, c.code);
    EXPECT_EQ(step.predictor, c.newPredictor);
  }
}

// A decoder adds the code's step to its own copy of the predictor; the two
// must agree, and no step may land far from its target.
TEST(QuantiseStep, StaysInStepWithTheDecoderForEveryPair) {
  unsigned outOfStep = 0;
  unsigned farOff = 0;
  for (unsigned p = 0; p < 256; ++p) {
    for (unsigned t = 0; t < 256; ++t) {
      const QuantisedStep step = QuantiseStep(static_cast<uint8_t>(t), static_cast<uint8_t>(p));
      const auto decoded = static_cast<uint8_t>(p + deltaSteps[step.code & 15]);
      outOfStep += step.code > 15 || step.predictor != decoded;
      farOff += std::abs(int{step.predictor} - static_cast<int>(t)) > 31;
    }
  }
  EXPECT_EQ(outOfStep, 0u);
  EXPECT_EQ(farOff, 0u);
}

const std::vector<uint8_t> kHeaderBytes = {
    'Y',  'U',  'V',  '4',  '1',  '1',  'D',  '4',  0,    0,    0,    0,    0,    0,    0,    0,
    0x02, 0x08, 0x10, 0x1A, 0x28, 0x3C, 0x54, 0x70, 0x90, 0xAC, 0xC4, 0xD8, 0xE6, 0xF0, 0xF8, 0xFE,
    0x02, 0x08, 0x10, 0x1A, 0x28, 0x3C, 0x54, 0x70, 0x90, 0xAC, 0xC4, 0xD8, 0xE6, 0xF0, 0xF8, 0xFE,
};

std::vector<uint8_t> Concat(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<uint8_t> all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

// Encodes 24-bit pixels (rows first in memory first) and checks that
// exactly the frame was written.
std::vector<uint8_t> Encode24(uint16_t width, const std::vector<Bgr>& pixels) {
  const auto height = static_cast<uint16_t>(pixels.size() / width);
  const std::vector<uint8_t> dib = Dib24(width, pixels);
  std::vector<uint8_t> output;
  const auto encode = [&](uint8_t* out) { EncodeCompressed(dib.data(), 24, width, height, nullptr, out); };
  const std::string fault = CheckWritesExactly(FrameBytesOccupied(Compressed, width, height), encode, output);
  EXPECT_EQ(fault, "");
  output.resize(FrameBytesOccupied(Compressed, width, height));
  return output;
}

TEST(EncodeCompressed, CodesTheReferenceFrames) {
  struct FrameCase {
    const char* name;
    uint16_t width;
    std::vector<Bgr> pixels;
    std::vector<uint8_t> rows;  // after the header
  };
  const Bgr grey{128, 128, 128};
  const Bgr white{255, 255, 255};
  const FrameCase cases[] = {
      {"uniform grey", 12, std::vector<Bgr>(12, grey), {0x88, 0x80, 0x0F, 0x0F, 0x00, 0x0F, 0xFF, 0xF0, 0x0F}},
      {"white starts the luma predictor at 240", 4, std::vector<Bgr>(4, white), {0x8F, 0x81, 0x00}},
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
       {0xF1, 0x75, 0xC6, 0x88, 0x3A, 0x94, 0x47, 0x49, 0xEC, 0x65, 0x41, 0x82}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Encode24(c.width, c.pixels), Concat(kHeaderBytes, c.rows));
  }
}

TEST(EncodeCompressed, RoundsTheFirstGroupsChromaToANibble) {
  struct RoundingCase {
    uint8_t sample;
    Bgr withU;  // a colour of that U
    Bgr withV;  // a colour of that V
    uint8_t rounded;
  };
  const RoundingCase cases[] = {
      {231, {207, 0, 0}, {0, 15, 220}, 224}, {232, {209, 0, 0}, {0, 25, 230}, 240},
      {247, {239, 0, 0}, {0, 0, 240}, 240},  {248, {241, 0, 0}, {0, 10, 250}, 240},
      {255, {254, 0, 0}, {0, 0, 255}, 240},  {7, {0, 240, 255}, {187, 255, 0}, 0},
      {8, {0, 235, 255}, {179, 255, 0}, 16},
  };
  for (const RoundingCase& c : cases) {
    SCOPED_TRACE("sample " + std::to_string(c.sample));
    ASSERT_EQ(RgbToYuv(c.withU.blue, c.withU.green, c.withU.red).u, c.sample);
    ASSERT_EQ(RgbToYuv(c.withV.blue, c.withV.green, c.withV.red).v, c.sample);
    const std::vector<uint8_t> withU = Encode24(4, std::vector<Bgr>(4, c.withU));
    const std::vector<uint8_t> withV = Encode24(4, std::vector<Bgr>(4, c.withV));
    EXPECT_EQ(withU[kCompressedHeaderBytes] & 0xF0, c.rounded);
    EXPECT_EQ(withV[kCompressedHeaderBytes + 1] & 0xF0, c.rounded);
  }
}

// Every depth and size, including rows shorter than a group and no rows:
// exactly the header and 3 x G x H bytes are written, nothing is read past
// the last coded pixel, and the three depths (8-bit with a junk reserved
// byte) and the width cut to 4 x G all give the same frame.
TEST(EncodeCompressed, WritesExactlyItsFrameForEverySizeAndDepth) {
  for (uint16_t height = 0; height <= 3; ++height) {
    for (uint16_t width = 0; width <= 13; ++width) {
      const auto coded = static_cast<uint16_t>(width / 4 * 4);
      const size_t frameBytes = kCompressedHeaderBytes + 3u * (width / 4u) * height;
      std::vector<uint8_t> reference;
      for (const uint16_t bitCount : kDepths) {
        for (const uint16_t w : {width, coded}) {
          SCOPED_TRACE(std::to_string(bitCount) + "-bit " + std::to_string(w) + " x " + std::to_string(height));
          const TestDib dib = MakeTestDib(bitCount, w, height, coded, 0xFF);
          const auto encode = [&](uint8_t* out) {
            EncodeCompressed(dib.pixels.data(), bitCount, w, height, dib.colourTable.data(), out);
          };
          std::vector<uint8_t> output;
          const std::string fault = CheckWritesExactly(frameBytes, encode, output);
          ASSERT_EQ(fault, "");
          output.resize(frameBytes);
          if (reference.empty()) reference = output;
          EXPECT_EQ(output, reference);
        }
      }
      const std::vector<uint8_t> header(reference.begin(), reference.begin() + kCompressedHeaderBytes);
      ASSERT_EQ(header, kHeaderBytes);
    }
  }
}

// 8-bit frames are coded through the colour table converted once per
// frame: every entry must code as its colour does in a 24-bit frame.
TEST(EncodeCompressed, CodesEveryColourTableEntryAsItsColour) {
  const uint16_t width = 256;  // PictureIndex(x, 0) takes every index once
  const uint16_t height = 2;
  const TestDib palettised = MakeTestDib(8, width, height, width, 0xFF);
  const TestDib direct = MakeTestDib(24, width, height, width);
  std::vector<uint8_t> fromPalette(FrameBytesOccupied(Compressed, width, height), kSentinel);
  std::vector<uint8_t> fromColours(fromPalette.size(), kOtherSentinel);
  EncodeCompressed(palettised.pixels.data(), 8, width, height, palettised.colourTable.data(), fromPalette.data());
  EncodeCompressed(direct.pixels.data(), 24, width, height, nullptr, fromColours.data());
  EXPECT_EQ(fromPalette, fromColours);
}

TEST(EncodeCompressed, WritesNothingForOtherDepths) {
  const TestDib dib = MakeTestDib(24, 8, 2, 8);
  const uint16_t otherDepths[] = {0, 1, 4, 15, 32};
  for (const uint16_t bitCount : otherDepths) {
    std::vector<uint8_t> output(FrameBytesOccupied(Compressed, 8, 2), kSentinel);
    EncodeCompressed(dib.pixels.data(), bitCount, 8, 2, dib.colourTable.data(), output.data());
    EXPECT_EQ(output, std::vector<uint8_t>(output.size(), kSentinel)) << bitCount << "-bit";
  }
}

}  // namespace
