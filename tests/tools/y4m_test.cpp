// Y4M streams and raw frames: the header both ways, the colour matrix, the
// planes of every sampling at odd sizes, a stream cut short, and decode and
// encode through them in the tool.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "media/common/tool_error.h"
#include "media/image/rgb24.h"
#include "media/video/raw_frames.h"
#include "media/video/y4m_frames.h"
#include "media/video/y4m_reader.h"
#include "tests/tools/test_bitmaps.h"
#include "tests/tools/tool_test.h"

namespace {

// The expected values are the matrix's results as bytes. Red in video range has luma 0.299 * 255 =
// 76.2, so y is 16 + 76.2 * 219 / 255 = 81.48, kept as 81, and cb is 90.2, kept as 90. In full
// range its cr comes to 255.5, which has to stop at 255 rather than wrap to 0.
TEST(YuvMatrixTest, PrimariesTakeTheirBt601Values) {
  const struct Case {
    uint8_t r, g, b;
    YuvRange range;
    Ycbcr want;
  } cases[] = {
      {255, 255, 255, YuvRange::Video, {235, 128, 128}}, {0, 0, 0, YuvRange::Video, {16, 128, 128}},
      {255, 0, 0, YuvRange::Video, {81, 90, 240}},       {0, 255, 0, YuvRange::Video, {145, 54, 34}},
      {0, 0, 255, YuvRange::Video, {41, 240, 110}},      {255, 255, 255, YuvRange::Full, {255, 128, 128}},
      {0, 0, 0, YuvRange::Full, {0, 128, 128}},          {255, 0, 0, YuvRange::Full, {76, 85, 255}},
      {0, 0, 255, YuvRange::Full, {29, 255, 107}},
  };
  for (const Case& c : cases) {
    const Ycbcr got = RgbToYcbcr(c.r, c.g, c.b, c.range);
    // The unary plus turns the uint8_t components into ints, since a stream would print them as
    // characters.
    EXPECT_EQ(got.y, c.want.y) << +c.r << "," << +c.g << "," << +c.b;
    EXPECT_EQ(got.cb, c.want.cb) << +c.r << "," << +c.g << "," << +c.b;
    EXPECT_EQ(got.cr, c.want.cr) << +c.r << "," << +c.g << "," << +c.b;
  }
}

// Against the matrix in floating point, and back: every colour on a grid.
TEST(YuvMatrixTest, EveryColourConvertsWithinRoundingBothWays) {
  for (const YuvRange range : {YuvRange::Video, YuvRange::Full}) {
    // Video range squeezes the 255 steps of a channel into 219 for luma and 224 for chroma; full
    // range keeps them as they are.
    const double ys = range == YuvRange::Full ? 1.0 : 219.0 / 255, cs = range == YuvRange::Full ? 1.0 : 224.0 / 255;
    const double offset = range == YuvRange::Full ? 0 : 16;
    int worstBack = 0;
    // Steps of 3 include both 0 and 255 (85 * 3), so the extremes of each channel are on the grid.
    for (int r = 0; r < 256; r += 3) {
      for (int g = 0; g < 256; g += 3) {
        for (int b = 0; b < 256; b += 3) {
          const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
          const double y = offset + ys * luma;
          const double cb = 128 + cs * (b - luma) / 1.772, cr = 128 + cs * (r - luma) / 1.402;
          const Ycbcr got =
              RgbToYcbcr(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), range);
          // Rounding to nearest is off by at most 0.5, and 0.51 leaves a little room for the
          // arithmetic. The reference is clamped because cb and cr reach 255.5 in full range, more
          // than a byte holds. ASSERT ends the test at the first miss instead of reporting one
          // failure per colour.
          ASSERT_LE(std::abs(got.y - std::clamp(y, 0.0, 255.0)), 0.51) << r << "," << g << "," << b;
          ASSERT_LE(std::abs(got.cb - std::clamp(cb, 0.0, 255.0)), 0.51) << r << "," << g << "," << b;
          ASSERT_LE(std::abs(got.cr - std::clamp(cr, 0.0, 255.0)), 0.51) << r << "," << g << "," << b;
          uint8_t back[3];
          YcbcrToRgb(got, range, back[0], back[1], back[2]);
          // The way back is judged by its largest error over the whole grid, so there is one check
          // per range after the loops.
          worstBack = std::max({worstBack, std::abs(back[0] - r), std::abs(back[1] - g), std::abs(back[2] - b)});
        }
      }
    }
    // Video range has 219 luma steps for 256 values: a step is 1.16.
    EXPECT_LE(worstBack, range == YuvRange::Full ? 2 : 3);
  }
}

// The cases pin the defaults as well as the fields: without F the rate is 25:1, without A the
// aspect is 1:1, and without XCOLORRANGE the range is video. An explicit F0:0 or A0:0 is kept as
// zeros and not replaced by the default. C420, C420jpeg and C420mpeg2 all give the same chroma,
// and doubled spaces are skipped.
TEST(Y4mHeaderTest, HeadersOtherProgramsWriteAreRead) {
  const struct Case {
    std::string line;
    Y4mHeader want;
  } cases[] = {
      {"YUV4MPEG2 C420 W66 H50 Ip F30000:1001 A1:1", {66, 50, 30000, 1001, 1, 1, Y4mChroma::C420, YuvRange::Video}},
      {"YUV4MPEG2 W64 H48 F25:1 Ip A0:0 C420jpeg XYSCSS=420JPEG XCOLORRANGE=FULL",
       {64, 48, 25, 1, 0, 0, Y4mChroma::C420, YuvRange::Full}},
      {"YUV4MPEG2 W8 H2 F0:0 C422", {8, 2, 0, 0, 1, 1, Y4mChroma::C422, YuvRange::Video}},
      {"YUV4MPEG2 W8 H2 C444 XCOLORRANGE=LIMITED", {8, 2, 25, 1, 1, 1, Y4mChroma::C444, YuvRange::Video}},
      {"YUV4MPEG2  W8  H2 C420mpeg2 I?", {8, 2, 25, 1, 1, 1, Y4mChroma::C420, YuvRange::Video}},
  };
  for (const Case& c : cases) {
    const Y4mHeader got = ParseY4mHeader(c.line);
    // Both headers are compared as formatted text, so a mismatch prints two readable lines.
    EXPECT_EQ(FormatY4mHeader(got), FormatY4mHeader(c.want)) << c.line;
  }
  Y4mHeader ours{320, 240, 30000, 1001, 1, 1, Y4mChroma::C444, YuvRange::Video};
  EXPECT_EQ(FormatY4mHeader(ours), "YUV4MPEG2 W320 H240 F30000:1001 Ip A1:1 C444 XCOLORRANGE=LIMITED\n");
  ours.chroma = Y4mChroma::C420;
  const std::string line = FormatY4mHeader(ours);
  // ParseY4mHeader takes the line without its newline, so the last character is dropped before
  // parsing. Formatting the result must give the same line again, newline included.
  EXPECT_EQ(FormatY4mHeader(ParseY4mHeader(line.substr(0, line.size() - 1))), line);

  // In order: a wrong signature, a missing width, a missing height, a zero width, a width that
  // does not fit 16 bits, 10-bit samples, mono, interlaced frames, a width that is no number, a
  // rate without its second or its first half, and an empty line.
  for (const char* bad : {"YUV4MPEG W8 H2", "YUV4MPEG2 H2", "YUV4MPEG2 W8", "YUV4MPEG2 W0 H2", "YUV4MPEG2 W70000 H2",
                          "YUV4MPEG2 W8 H2 C420p10", "YUV4MPEG2 W8 H2 Cmono", "YUV4MPEG2 W8 H2 It", "YUV4MPEG2 Wx H2",
                          "YUV4MPEG2 W8 H2 F30", "YUV4MPEG2 W8 H2 F:1", ""}) {
    EXPECT_THROW(ParseY4mHeader(bad), FormatError) << bad;
  }
}

// A 25:1 progressive header with square pixels in video range, for tests where only the size and
// the sampling matter.
Y4mHeader HeaderOf(uint32_t width, uint32_t height, Y4mChroma chroma) {
  return {width, height, 25, 1, 1, 1, chroma, YuvRange::Video};
}

// The sizes include odd widths and heights, where the last chroma sample of a row or column covers
// fewer pixels than the others.
TEST(Y4mFramesTest, PlanesOfEverySamplingAtOddSizesRoundTrip) {
  for (const Y4mChroma chroma : {Y4mChroma::C444, Y4mChroma::C422, Y4mChroma::C420}) {
    for (const auto& [width, height] : {std::pair{1u, 1u}, {5u, 3u}, {8u, 2u}, {7u, 6u}}) {
      // Blocks of 2x2 pixels of one colour: every sampling keeps them.
      Bitmap picture = MakeBitmap(static_cast<uint16_t>(width), static_cast<uint16_t>(height), 24);
      // Rows of the bitmap are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a
      // stride of 16.
      const uint64_t stride = DibRowBytes(width, 24);
      for (uint32_t top = 0; top < height; ++top) {
        for (uint32_t x = 0; x < width; ++x) {
          // The bitmap stores its bottom row first, so row `top` counted from above lies at height
          // - 1 - top.
          uint8_t* bgr = picture.pixels.data() + (height - 1 - top) * stride + 3 * x;
          // x / 2 is at most 3 here, below the factor 7, so each block gets a number of its own.
          // The products below wrap modulo 256 to spread the colours: block 1 is blue 37, green
          // 111, red 202.
          const uint32_t block = (top / 2) * 7 + x / 2;
          bgr[0] = static_cast<uint8_t>(block * 37), bgr[1] = static_cast<uint8_t>(block * 91 + 20);
          bgr[2] = static_cast<uint8_t>(255 - block * 53);
        }
      }
      const Y4mHeader header = HeaderOf(width, height, chroma);
      std::vector<uint8_t> frame;
      RgbToY4mFrame(picture, header, frame);
      // The 6 bytes before the planes are the "FRAME\n" line, which RgbToY4mFrame writes itself.
      // Y4mPlanesToRgb expects the planes alone, so the line is cut off again below.
      ASSERT_EQ(frame.size(), 6 + Y4mPlaneBytes(header));
      EXPECT_EQ(std::string(frame.begin(), frame.begin() + 6), "FRAME\n");
      Bitmap back;
      Y4mPlanesToRgb(std::span(frame).subspan(6), header, back);
      ASSERT_EQ(back.pixels.size(), picture.pixels.size());
      for (size_t i = 0; i < picture.pixels.size(); ++i) {
        if (i % stride >= 3 * width) continue;  // row padding
        // The bound of 3 is the one the matrix test allows for video range. Averaging equal pixels
        // adds no error of its own.
        ASSERT_LE(std::abs(back.pixels[i] - picture.pixels[i]), 3)
            << width << "x" << height << " chroma " << static_cast<int>(chroma) << " byte " << i;
      }
    }
  }
}

TEST(Y4mFramesTest, ASubsampledChromaIsTheMeanOfItsPixels) {
  // Two pixels wide, two high: black and white on the left, red and blue on the right.
  Bitmap picture = MakeBitmap(2, 2, 24);
  // Bytes are in blue, green, red order, so 255, 0, 0 is blue and 0, 0, 255 is red.
  const uint8_t bottom[6] = {255, 255, 255, 255, 0, 0}, top[6] = {0, 0, 0, 0, 0, 255};
  std::copy_n(bottom, 6, picture.pixels.begin());
  // The top row starts at byte 8, as the 6 bytes of the bottom row are padded to 8.
  std::copy_n(top, 6, picture.pixels.begin() + 8);
  std::vector<uint8_t> frame;
  RgbToY4mFrame(picture, HeaderOf(2, 2, Y4mChroma::C420), frame);
  // Red is (0 + 255 + 255 + 0) / 4 = 127.5, green is 255 / 4 = 63.75, and blue is again 127.5,
  // which round to 128, 64 and 128.
  const Ycbcr mean = RgbToYcbcr(128, 64, 128, YuvRange::Video);  // rounded mean of the four
  // A 2x2 frame in C420 has four luma bytes, then one cb and one cr. Luma runs from the top row
  // down, so index 2 is the bottom left pixel.
  EXPECT_EQ(frame[6 + 4], mean.cb);
  EXPECT_EQ(frame[6 + 5], mean.cr);
  EXPECT_EQ(frame[6 + 0], 16);   // top left black
  EXPECT_EQ(frame[6 + 2], 235);  // bottom left white
}

// A raw frame has neither a header nor row padding: two rows of 6 bytes make 12, while the bitmap
// holds 16. The second call reuses the vector and must replace its contents, not append to them.
TEST(RawFramesTest, RowsRunTopDownInTheOrderAsked) {
  Bitmap picture = MakeBitmap(2, 2, 24);  // bottom row first, padded to 8 bytes
  const uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  std::copy_n(pixels, 16, picture.pixels.begin());
  std::vector<uint8_t> frame;
  RgbToRawFrame(picture, RawOrder::Bgr, frame);
  EXPECT_EQ(frame, (std::vector<uint8_t>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
  RgbToRawFrame(picture, RawOrder::Rgb, frame);
  EXPECT_EQ(frame, (std::vector<uint8_t>{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));
}

// Builds the part of a stream after its header. The planes of frame i are filled with the byte 100
// + i, and `frameLine` lets a case vary the line before them.
std::string Frames(size_t count, size_t planeBytes, const std::string& frameLine = "FRAME\n") {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += frameLine + std::string(planeBytes, static_cast<char>(100 + i));
  return text;
}

// Offsets in the messages point at the FRAME line, and frames count from 0. The header is 27 bytes
// and a frame 6 + 12 = 18, so frame 2 starts at 27 + 2 * 18 = 63. With CRLF line ends these are 28
// and 19, which puts frame 1 at 47.
TEST(Y4mReaderTest, FramesAreReadUntilTheEndAndDamageStopsWithItsPlace) {
  const std::string header = "YUV4MPEG2 W4 H2 F15:1 C420\n";  // 8 + 2 + 2 bytes of planes
  // As some writers end the header (its last field once read as "C420\r").
  const std::string crlfHeader = "YUV4MPEG2 W4 H2 F15:1 C420\r\n";
  const struct Case {
    std::string stream;
    size_t frames;
    std::string damage;  // empty: read to the end
  } cases[] = {
      {header + Frames(3, 12), 3, ""},
      {header, 0, ""},
      {header + Frames(2, 12, "FRAME Ixyz\n"), 2, ""},
      {header + Frames(2, 12) + "FRAME\n" + std::string(5, 'x'), 2,
       "s: frame 2 at offset 63 holds 5 bytes, fewer than the 12 of a 4x2 frame"},
      {header + Frames(1, 12) + "FRAMES\n", 1, "s: frame 1 at offset 45: no FRAME header"},
      {header + Frames(1, 12) + std::string(5000, 'F'), 1, "s: frame 1 at offset 45: no FRAME header"},
      {crlfHeader + Frames(2, 12), 2, ""},
      {crlfHeader + Frames(2, 12, "FRAME\r\n"), 2, ""},
      {crlfHeader + Frames(1, 12, "FRAME\r\n") + "FRAME\r\n" + std::string(5, 'x'), 1,
       "s: frame 1 at offset 47 holds 5 bytes, fewer than the 12 of a 4x2 frame"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.stream);
    // The constructor reads the stream header, so a bad header throws here and not from Next; the
    // loop at the end of this test relies on that.
    Y4mReader reader(in, "s");
    Bitmap picture;
    std::string damage;
    try {
      while (reader.Next(picture)) {
      }
    } catch (const DamagedFrame& error) {
      damage = error.what();
    }
    // FramesRead counts whole frames, so a damaged one is left out and the count equals the number
    // of the frame in the message.
    EXPECT_EQ(reader.FramesRead(), c.frames) << c.damage;
    EXPECT_EQ(damage, c.damage);
  }
  for (const std::string& bad : {std::string(""), std::string("YUV4MPEG2 W4"), std::string(5000, 'Y')}) {
    std::istringstream in(bad);
    EXPECT_THROW(Y4mReader(in, "s"), ToolError) << bad.substr(0, 20);
  }
}

// Gives each test a compressed clip.avi of 3 frames of 24x8 at 15 frames per second, made by the
// tool's own encoder.
class Y4mCommandsTest : public ToolTest {
 protected:
  void SetUp() override {
    // This override replaces the base's SetUp, which therefore has to be called by hand.
    ToolTest::SetUp();
    WriteRgbAvi(File("rgb.avi"), TestClip(24, 8, 3), 15);
    ASSERT_EQ(RunWith({"encode", "-q", File("rgb.avi"), "-o", File("clip.avi")}).status, 0);
  }
};

// Runs the tool within the test process with `input` as its standard input, and collects its
// status and both outputs.
ToolRun RunWithInput(std::vector<std::string> args, const std::string& input) {
  std::ostringstream out, err;
  std::istringstream in(input);
  const int status = RunTool(args, out, err, false, false, &in);
  return {status, out.str(), err.str()};
}

TEST_F(Y4mCommandsTest, DecodeToStandardOutputIsTheFileAndEncodeTakesItBack) {
  // With a file as output the report goes to standard output. With "-" the video takes that place,
  // so the report has to move to standard error or it would corrupt the stream.
  const ToolRun toFile = RunWith({"decode", File("clip.avi"), "-o", File("clip.y4m")});
  ASSERT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(toFile.out, File("clip.y4m") + ": 3 frames of 24x8 from a compressed stream, 24-bit\n");
  const ToolRun toOut = RunWith({"decode", File("clip.avi"), "-o", "-"});
  ASSERT_EQ(toOut.status, 0) << toOut.err;
  const std::vector<uint8_t> file = ReadFileBytes(File("clip.y4m"));
  EXPECT_EQ(toOut.out, std::string(file.begin(), file.end()));
  EXPECT_EQ(toOut.err, "standard output: 3 frames of 24x8 from a compressed stream, 24-bit\n");
  const std::string header = "YUV4MPEG2 W24 H8 F15:1 Ip A1:1 C420jpeg XCOLORRANGE=LIMITED\n";
  EXPECT_EQ(toOut.out.substr(0, header.size()), header);
  // A 24x8 frame in C420 is 192 + 48 + 48 = 288 bytes, and 294 with its FRAME line.
  EXPECT_EQ(toOut.out.size(), header.size() + 3 * (6 + 24 * 8 * 3 / 2));

  const ToolRun back = RunWithInput({"encode", "-", "-o", File("back.avi")}, toOut.out);
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, File("back.avi") + ": 3 frames of 24x8, compressed, 8.00 bits per pixel\n");
  const AviFile avi = ReadAvi(File("back.avi"));
  EXPECT_EQ(avi.frames.size(), 3u);
  EXPECT_EQ(avi.contents.streams[0].header.rate, 15u);
  EXPECT_EQ(avi.contents.streams[0].header.scale, 1u);

  // --fps overrides the 15:1 of the stream header, and 29.97 is stored as a fraction with the rate
  // 30000.
  const ToolRun rated = RunWithInput({"encode", "-", "-o", File("rated.avi"), "--fps=29.97", "-q"}, toOut.out);
  ASSERT_EQ(rated.status, 0) << rated.err;
  EXPECT_EQ(ReadAvi(File("rated.avi")).contents.streams[0].header.rate, 30000u);
  // The same frames from the file as from the pipe.
  ASSERT_EQ(RunWith({"encode", File("clip.y4m"), "-o", File("file.avi"), "-q"}).status, 0);
  EXPECT_EQ(ReadAvi(File("file.avi")).frames, avi.frames);
}

// The extension picks the format for .y4m, .rgb and .bgr, while .raw is used with --format. Sizes
// follow from 192 pixels: 576 bytes for 4:4:4 or raw, 192 + 96 for 4:2:0, plus 6 per frame and the
// header line in Y4M.
TEST_F(Y4mCommandsTest, OutputsAreChosenByNameAndFormat) {
  const struct Case {
    std::vector<std::string> options;
    std::string name;
    std::string begins;
    size_t bytes;
  } cases[] = {
      {{"--chroma", "444"}, "a.y4m", "YUV4MPEG2 W24 H8 F15:1 Ip A1:1 C444 ", 56 + 3 * (6 + 576)},
      {{}, "b.y4m", "YUV4MPEG2 W24 H8 F15:1 Ip A1:1 C420jpeg ", 60 + 3 * (6 + 192 + 96)},
      {{"--chroma", "420"}, "b2.y4m", "YUV4MPEG2 W24 H8 F15:1 Ip A1:1 C420jpeg ", 60 + 3 * (6 + 192 + 96)},
      {{"--format", "bgr24"}, "c.raw", "", 3 * 576},
      {{"--format=rgb24"}, "d.raw", "", 3 * 576},
      {{}, "e.rgb", "", 3 * 576},
      {{}, "f.bgr", "", 3 * 576},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"decode", "-q", File("clip.avi"), "-o", File(c.name)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun run = RunWith(args);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    const std::vector<uint8_t> bytes = ReadFileBytes(File(c.name));
    EXPECT_EQ(bytes.size(), c.bytes) << c.name;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(c.begins.size())), c.begins);
  }
  // rgb24 is bgr24 with red and blue swapped.
  const std::vector<uint8_t> bgr = ReadFileBytes(File("c.raw")), rgb = ReadFileBytes(File("d.raw"));
  // Blue is byte 0 of a bgr24 pixel and byte 2 of an rgb24 pixel.
  for (size_t i = 0; i < bgr.size(); i += 3) ASSERT_EQ(bgr[i], rgb[i + 2]) << i;
  EXPECT_EQ(ReadFileBytes(File("e.rgb")), rgb);
  EXPECT_EQ(ReadFileBytes(File("f.bgr")), bgr);

  // These are errors in the command line, which end with status 2 and nothing on standard output.
  // 422 is refused here although the header parser reads it, because --chroma offers 444 and 420.
  const struct Bad {
    std::vector<std::string> args;
    std::string message;
  } bad[] = {
      {{"-o", "-", "--format", "gif"}, "--format takes y4m, bgr24 or rgb24, not 'gif'"},
      {{"-o", File("x.avi"), "--format", "y4m"}, "--format is for Y4M and raw outputs"},
      {{"-o", File("x.avi"), "--chroma", "420"}, "--chroma is for Y4M output"},
      {{"-o", "-", "--format", "rgb24", "--chroma", "420"}, "--chroma is for Y4M output, not raw frames"},
      {{"-o", "-", "--chroma", "422"}, "--chroma takes 444 or 420, not '422'"},
      {{"-o", "-", "--depth", "16"}, "--depth is for AVI and BMP outputs"},
      {{"-o", "-", "--frame", "1"}, "--frame picks the frame"},
  };
  for (const Bad& b : bad) {
    std::vector<std::string> args = {"decode", File("clip.avi")};
    args.insert(args.end(), b.args.begin(), b.args.end());
    const ToolRun run = RunWith(args);
    EXPECT_EQ(run.status, 2) << CommandText(args);
    // rfind with position 0 can match at the very start alone, so this tests for a prefix.
    EXPECT_EQ(run.err.rfind("vavirave: " + b.message, 0), 0u) << CommandText(args) << "\n  said: " << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(Y4mCommandsTest, VideoIsNotWrittenOnATerminal) {
  std::ostringstream out, err;
  const std::vector<std::string> args = {"decode", File("clip.avi"), "-o", "-"};
  // The last argument tells the tool that its standard output is a terminal.
  const int status = RunTool(args, out, err, false, false, nullptr, true);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str().rfind("vavirave: -o - writes video, which a terminal cannot show", 0), 0u) << err.str();
}

TEST_F(Y4mCommandsTest, AStreamCutShortKeepsTheFramesBeforeItAndNoneLeavesNoFile) {
  ASSERT_EQ(RunWith({"decode", "-q", File("clip.avi"), "-o", File("clip.y4m")}).status, 0);
  const std::vector<uint8_t> whole = ReadFileBytes(File("clip.y4m"));
  // Each frame takes 294 bytes, so cutting 100 off the end leaves the first two whole and damages
  // frame 2.
  const std::string cut(whole.begin(), whole.end() - 100);
  const ToolRun run = RunWithInput({"encode", "-", "-o", File("cut.avi")}, cut);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("standard input: frame 2 at offset"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("; the 2 frames before it are in " + File("cut.avi")), std::string::npos) << run.err;
  EXPECT_EQ(ReadAvi(File("cut.avi")).frames.size(), 2u);

  // A valid header with no frames is an error too, and the output must not stay behind as an empty
  // AVI.
  const std::string header = "YUV4MPEG2 W24 H8 F15:1 C444\n";
  const ToolRun empty = RunWithInput({"encode", "-", "-o", File("empty.avi")}, header);
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "vavirave: standard input: Y4M stream holds no frames\n");
  EXPECT_FALSE(std::filesystem::exists(File("empty.avi")));
  const ToolRun none = RunWith({"encode", "-", "-o", File("none.avi")});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "vavirave: standard input: there is none to read\n");
}

}  // namespace
