// Truncated, damaged and lying files through decodebin, pulled and piped:
// every run ends with an error or the end of the stream on the bus, never a
// crash or a hang; a damaged file plays as far as it is intact, with a
// warning, and a frame the driver refuses is an error naming it.
#include <gtest/gtest.h>

#include <filesystem>

#include "gstreamer/typefind/avi_typefind.h"
#include "tests/gstreamer/gst_test.h"

namespace {

class GstBadInputTest : public GstTest {
 protected:
  static bool IsOurs(const std::vector<uint8_t>& bytes) {
    const std::optional<uint32_t> compression = VideoCompression(bytes);
    return compression && IsZyuvFourcc(*compression);
  }

  // Plays the bytes through decodebin to fakesink, read at random and piped.
  void ExpectAnEnd(const std::vector<uint8_t>& bytes, const std::string& what) {
    // Only files the typefinder claims reach the plugin; the rest are the
    // stock demuxer's business.
    ASSERT_TRUE(IsOurs(bytes)) << what;
    const std::string path = File("bad-" + std::to_string(++files_) + ".avi");
    WriteFileAtomically(path, bytes);
    for (const char* before : {"", "queue ! "}) {
      SCOPED_TRACE(what + (*before != 0 ? ", piped" : ", pulled"));
      const PipelineRun run =
          RunPipeline("filesrc location=" + path + " ! " + before + "decodebin ! fakesink sync=false", 20);
      std::string elements;
      for (const std::string& name : run.factories) elements += name + " ";
      EXPECT_FALSE(run.timedOut) << elements;
      EXPECT_TRUE(run.eos || !run.errors.empty());
    }
  }

  std::vector<uint8_t> GoodFile() {
    if (good_.empty()) good_ = ReadFileBytes(MakeZyuvFile("good", FormatVariant::Packed, 16, 8, 6));
    return good_;
  }

 private:
  std::vector<uint8_t> good_;
  int files_ = 0;
};

TEST_F(GstBadInputTest, TheAviReadersFuzzCorpusEnds) {
  const std::filesystem::path corpus =
      std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "fuzz" / "corpus" / "avi_reader";
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::vector<uint8_t> bytes = ReadFileBytes(entry.path().string());
    if (!IsOurs(bytes)) continue;
    ExpectAnEnd(bytes, entry.path().filename().string());
    ++files;
  }
  EXPECT_GT(files, 0u);
}

TEST_F(GstBadInputTest, TruncatedAndDamagedFilesEnd) {
  const std::vector<uint8_t> good = GoodFile();
  const size_t movi = FindId(good, kMoviList);
  const size_t strf = FindId(good, kStrfId);
  for (size_t length : {strf + 28, strf + 200, movi - 20, movi + 4, movi + 30, good.size() / 2, good.size() - 20}) {
    ExpectAnEnd({good.begin(), good.begin() + static_cast<ptrdiff_t>(length)}, "cut at " + std::to_string(length));
  }
  // Garbage over the RIFF and chunk headers after the stream's format (what
  // comes before it decides whether the file is ours at all).
  for (size_t at : {strf + 48, strf + 60, movi - 8, movi + 4, movi + 12, good.size() / 2, good.size() - 40}) {
    std::vector<uint8_t> damaged = good;
    for (size_t i = at; i < std::min(at + 8, damaged.size()); ++i) damaged[i] = 0xFF;
    ExpectAnEnd(damaged, "garbage at " + std::to_string(at));
  }
}

TEST_F(GstBadInputTest, LyingHeadersEnd) {
  const std::vector<uint8_t> good = GoodFile();
  const size_t strf = FindId(good, kStrfId) + kChunkHeaderBytes;
  struct Lie {
    const char* what;
    size_t offset;  // from the 'strf' data
    uint32_t value;
  };
  const Lie lies[] = {
      {"width", 4, 4000},   {"height", 8, 3000},      {"negative height", 8, 0xFFFFFFF8u},
      {"zero width", 4, 0}, {"bit count 24", 14, 24}, {"header size", 0, 4000},
  };
  for (const Lie& lie : lies) {
    std::vector<uint8_t> bytes = good;
    if (lie.offset == 14) {
      StoreLe16(bytes.data() + strf + lie.offset, static_cast<uint16_t>(lie.value));
    } else {
      StoreLe32(bytes.data() + strf + lie.offset, lie.value);
    }
    ExpectAnEnd(bytes, lie.what);
  }
  // Chunk sizes past the end of the file, and an index pointing nowhere.
  std::vector<uint8_t> bytes = good;
  StoreLe32(bytes.data() + FindId(good, StreamChunkId(0, 'u', 'v'), FindId(good, kMoviList)) + 4, 0x7FFFFFF0u);
  ExpectAnEnd(bytes, "frame chunk size");
  bytes = good;
  const size_t idx1 = FindId(good, kIdx1Id);
  for (size_t i = idx1 + 16; i + 4 <= bytes.size(); i += 16) StoreLe32(bytes.data() + i, 0x40000000u);
  ExpectAnEnd(bytes, "index offsets");
}

TEST_F(GstBadInputTest, ATruncatedFilePlaysItsIntactFramesWithAWarning) {
  const std::string path = MakeZyuvFile("clip", FormatVariant::Compressed, 32, 16, 6);
  const auto expected = ToolFrames(path, 24);
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  // Into the fifth frame.
  bytes.resize(ReadAvi(path).contents.frames[4].offset + 20);
  const std::string truncated = File("truncated.avi");
  WriteFileAtomically(truncated, bytes);
  for (const char* before : {"", "queue ! "}) {
    SCOPED_TRACE(*before != 0 ? "piped" : "pulled");
    const PipelineRun run = RunPipeline("filesrc location=" + truncated + " ! " + before +
                                        "decodebin ! videoconvert ! video/x-raw,format=BGR ! appsink name=sink "
                                        "sync=false");
    EXPECT_TRUE(run.errors.empty()) << run.errors.front();
    EXPECT_TRUE(run.eos);
    ASSERT_EQ(run.warnings.size(), 1u);
    EXPECT_NE(run.warnings[0].find("truncated"), std::string::npos) << run.warnings[0];
    EXPECT_EQ(run.frames, std::vector(expected.begin(), expected.begin() + 4));
  }
}

TEST_F(GstBadInputTest, ADamagedFileIsRecoveredAsTheToolRecoversIt) {
  const std::string path = MakeZyuvFile("clip", FormatVariant::Packed, 16, 8, 8);
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  // Garbage over the header of the fourth frame's chunk.
  const uint64_t frame = ReadAvi(path).contents.frames[3].offset;
  std::fill_n(bytes.begin() + static_cast<ptrdiff_t>(frame - kChunkHeaderBytes), kChunkHeaderBytes, 0xFF);
  const std::string damaged = File("damaged.avi");
  WriteFileAtomically(damaged, bytes);
  // The tool says what it recovered, and writes it.
  const std::string decoded = File("damaged-decoded.avi");
  const ToolRun tool = RunWith({"decode", damaged, "-o", decoded, "--quiet"});
  EXPECT_NE(tool.err, "");
  const AviFile recovered = ReadAvi(decoded);
  ASSERT_EQ(recovered.frames.size(), 8u);
  const PipelineRun run =
      RunPipeline("filesrc location=" + damaged +
                  " ! decodebin ! videoconvert ! video/x-raw,format=BGR ! appsink name=sink sync=false");
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  EXPECT_EQ(run.warnings.size(), 1u);
  ASSERT_EQ(run.frames.size(), recovered.frames.size());
  for (size_t i = 0; i < run.frames.size(); ++i) EXPECT_EQ(run.frames[i], TopDown(recovered.frames[i], 16, 8, 24)) << i;
}

TEST_F(GstBadInputTest, AFrameTheDriverRefusesIsAnErrorNamingIt) {
  const std::string path = MakeZyuvFile("clip", FormatVariant::Truncated, 16, 8, 5);
  AviFile file = ReadAvi(path);
  file.frames[3].resize(file.frames[3].size() / 2);
  const std::string shortened = File("short.avi");
  WriteAvi(shortened, file.contents.videoFormat, file.frames);
  const PipelineRun run = RunPipeline("filesrc location=" + shortened +
                                      " ! decodebin ! videoconvert ! video/x-raw,format=BGR ! appsink name=sink "
                                      "sync=false");
  // The first error names the frame (elements upstream may report the stop too).
  ASSERT_FALSE(run.errors.empty());
  EXPECT_NE(run.errors[0].find("Frame 3: frame of 64 bytes is shorter than the 128 bytes"), std::string::npos)
      << run.errors[0];
  // The frames before it may still be on their way when the error ends the run.
  EXPECT_LE(run.frames.size(), 3u);
}

}  // namespace
