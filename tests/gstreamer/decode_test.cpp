// zyuv files through decodebin, as any GStreamer program opens them: the
// same frames as the tool's decode, byte for byte; other AVI files as
// before, through GStreamer's own demuxer.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/gstreamer/gst_test.h"

namespace {

// Each test writes a clip into the test's folder, plays it through the pipeline text that
// Decodebin builds, and compares the buffers RunPipeline collected with reference frames. For zyuv
// files the reference is ToolFrames, the tool's own decode; for a plain AVI it is the source clip
// itself, flipped by TopDown. The element factories recorded at the end of the run show which
// demuxer or decoder decodebin picked.
struct DecodeCase {
  FormatVariant variant;
  bool zuda;
  const char* format;  // GStreamer's name of the output
  uint16_t width;
};

std::string Describe(const DecodeCase& c) {
  return std::string(VariantName(c.variant)) + (c.zuda ? " ZUDA " : " zyuv ") + c.format + " " +
         std::to_string(c.width) + " wide";
}

// `before` is pasted in as it stands, so it must be empty or end with its own " ! ". With
// sync=false the sink hands frames over without waiting for their timestamps.
std::string Decodebin(const std::string& path, const std::string& format, const std::string& before = "") {
  return "filesrc location=" + path + " ! " + before + "decodebin ! videoconvert ! video/x-raw,format=" + format +
         " ! appsink name=sink sync=false";
}

class GstDecodeTest : public GstTest {};

TEST_F(GstDecodeTest, DecodebinGivesTheToolsFramesForEveryVariantAndZuda) {
  constexpr uint16_t kHeight = 24;
  using enum FormatVariant;
  // Width 66 exercises row padding in BGR: 66 * 3 = 198 bytes, padded to 200.
  const DecodeCase cases[] = {
      {Truncated, false, "BGR", 64},
      {Packed, false, "BGR", 64},
      {Compressed, false, "BGR", 64},
      {Truncated, true, "BGR", 64},
      {Packed, true, "BGR", 64},
      {Compressed, true, "BGR", 64},
      {Compressed, false, "RGB15", 64},
      {Packed, false, "RGB", 64},
      {Truncated, false, "BGR", 66},
      {Compressed, true, "RGB15", 70},
      // Wide enough that the decoder's bands of rows are two, the last short.
      {Compressed, false, "RGB", 1030},
      {Truncated, false, "RGB15", 1030},
      {Packed, false, "BGR", 1030},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(Describe(c));
    const std::string path = MakeZyuvFile("clip", c.variant, c.width, kHeight, 6, c.zuda);
    const bool rgb15 = std::string(c.format) == "RGB15";
    // RGB15 is compared with the tool's 16-bit decode. RGB uses the 24-bit one with red and blue
    // swapped, as DIB pixels are stored blue first.
    const auto expected = ToolFrames(path, rgb15 ? 16 : 24, std::string(c.format) == "RGB");
    const PipelineRun run = RunPipeline(Decodebin(path, c.format));
    EXPECT_TRUE(run.errors.empty()) << run.errors.front();
    EXPECT_TRUE(run.warnings.empty()) << run.warnings.front();
    // Stops here on a different count, since the loop below indexes run.frames by the expected
    // size.
    ASSERT_EQ(run.frames.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(run.frames[i], expected[i]) << "frame " << i;
    EXPECT_NE(std::find(run.factories.begin(), run.factories.end(), "zyuvdec"), run.factories.end());
  }
}

TEST_F(GstDecodeTest, PipedDataPlaysTheSameFrames) {
  const std::string path = MakeZyuvFile("clip", FormatVariant::Packed, 32, 16, 5);
  const auto expected = ToolFrames(path, 24);
  // A queue before it: the demuxer cannot pull, and reads the data as it comes.
  const PipelineRun run = RunPipeline(Decodebin(path, "BGR", "queue ! "));
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  EXPECT_TRUE(run.warnings.empty()) << run.warnings.front();
  EXPECT_EQ(run.frames, expected);
}

TEST_F(GstDecodeTest, PlainAviFilesStillGoToTheStockDemuxer) {
  const std::vector<Bitmap> clip = TestClip(32, 16, 4);
  const std::string path = File("plain.avi");
  WriteRgbAvi(path, clip);
  const PipelineRun run = RunPipeline(Decodebin(path, "BGR"));
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  ASSERT_EQ(run.frames.size(), clip.size());
  // The file holds uncompressed pictures, so no decode by the tool is needed, only bottom-up rows
  // turned top-down.
  for (size_t i = 0; i < clip.size(); ++i) EXPECT_EQ(run.frames[i], TopDown(clip[i].pixels, 32, 16, 24)) << i;
  EXPECT_NE(std::find(run.factories.begin(), run.factories.end(), "avidemux"), run.factories.end());
  // The plugin is registered in this process too, so its demuxer could have been chosen.
  EXPECT_EQ(std::find(run.factories.begin(), run.factories.end(), "zyuvdemux"), run.factories.end());
}

}  // namespace
