// What decode, encode and info make of files whose header does not fit
// their frames or whose output would not fit anywhere: frames longer than
// their format, a size the driver cannot decode, an output larger than the
// free disk.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <filesystem>

#include "tests/tools/tool_test.h"

namespace {

constexpr uint16_t kWidth = 64;
constexpr uint16_t kHeight = 20;
constexpr uint32_t kFrames = 7;

class SizeLimitsTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    WriteRgbAvi(File("clip.avi"), TestClip(kWidth, kHeight, kFrames));
  }
  AviFile Encode(const char* variant) {
    const std::string name = std::string(variant) + ".avi";
    const ToolRun run = RunWith({"encode", File("clip.avi"), "-o", File(name), "--variant", variant, "--quiet"});
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadAvi(File(name));
  }
};

// A header that states a smaller size, or the bit count of a smaller
// variant, than the frames were made with: the frames are longer than it.
TEST_F(SizeLimitsTest, FramesLongerThanTheirFormatAreDamageInInfoAndDecode) {
  const AviFile compressed = Encode("compressed");
  const AviFile packed = Encode("packed");
  const struct Case {
    const char* what;
    const AviFile& file;
    int32_t width, height;
    uint16_t bitCount;
    uint32_t formatBytes;  // 0: the frames fit their format
  } cases[] = {
      {"as made", compressed, kWidth, kHeight, 16, 0},
      {"a smaller biWidth", compressed, 60, kHeight, 16, 45 * kHeight + 48},
      {"a smaller biHeight", compressed, kWidth, 16, 16, 48 * 16 + 48},
      {"the biBitCount of a smaller variant", packed, kWidth, kHeight, 17, kWidth * kHeight},
  };
  for (const Case& c : cases) {
    VideoStreamFormat format = c.file.contents.videoFormat;
    format.header.biWidth = c.width;
    format.header.biHeight = c.height;
    format.header.biBitCount = c.bitCount;
    WriteAvi(File("in.avi"), format, c.file.frames);
    const uint64_t frameBytes = c.file.frames[0].size();
    const std::string description =
        std::to_string(kFrames) + " frames are longer than the " + std::to_string(c.formatBytes) +
        " bytes of their format (" + std::to_string(kFrames * (frameBytes - c.formatBytes)) +
        " bytes more in all, from frame 0): the header states a smaller size or variant than they were made with";

    const ToolRun info = RunWith({"info", File("in.avi")});
    ASSERT_EQ(info.status, c.formatBytes == 0 ? 0 : 1) << c.what << ": " << info.err;
    const ToolRun decode = RunWith({"decode", File("in.avi"), "-o", File("out.avi"), "--force", "--quiet"});
    EXPECT_EQ(ReadAvi(File("out.avi")).frames.size(), kFrames) << c.what << ": every frame is written";
    if (c.formatBytes == 0) {
      EXPECT_NE(info.out.find("damage   none"), std::string::npos) << c.what << "\n" << info.out;
      EXPECT_EQ(decode.status, 0) << c.what << ": " << decode.err;
      continue;
    }
    EXPECT_NE(info.out.find("damage   1 found"), std::string::npos) << c.what << "\n" << info.out;
    EXPECT_NE(info.out.find(description), std::string::npos) << c.what << "\n" << info.out;
    EXPECT_EQ(decode.status, 1) << c.what;
    EXPECT_EQ(decode.err, "vavirave: " + File("in.avi") + ": " + description + "; the " + std::to_string(kFrames) +
                              " frames, decoded as the header says, are in " + File("out.avi") + "\n")
        << c.what;
  }
}

// 65532 x 65535 fits the driver's 16-bit sizes, but its picture does not fit
// the 32 bits of a bitmap's size: that is the reason given.
TEST_F(SizeLimitsTest, ASizeTheDriverCannotDecodeIsNamedAsTheReason) {
  WriteAvi(File("huge.avi"), ZyuvFormat(FormatVariant::Compressed, 65532, 65535), {{}});
  const std::string reason =
      "the driver does not decode frames of 65532x65535: their 16-bit picture would take 8589279240 bytes, more "
      "than a bitmap's size can state (4294967295)";
  const ToolRun info = RunWith({"info", File("huge.avi")});
  EXPECT_NE(info.out.find("refuses it): " + reason), std::string::npos) << info.out;
  for (const char* output : {"out.avi", "out.bmp"}) {
    const ToolRun decode = RunWith({"decode", File("huge.avi"), "-o", File(output)});
    EXPECT_EQ(decode.status, 1) << output;
    EXPECT_EQ(decode.err, "vavirave: " + File("huge.avi") + ": " + reason + "\n") << output;
    EXPECT_FALSE(std::filesystem::exists(File(output))) << output;
  }
}

// A small file of empty frames that declares a large picture: its output
// would fill the disk, so decode refuses before writing, with both numbers,
// even with --force; info shows what the output would take.
TEST_F(SizeLimitsTest, AnOutputLargerThanTheFreeSpaceIsRefusedBeforeWriting) {
  struct statvfs space {};
  ASSERT_EQ(::statvfs(File("").c_str(), &space), 0);
  const uint64_t free = uint64_t{space.f_bavail} * space.f_frsize;
  constexpr uint64_t kFrameBytes = uint64_t{8192} * 3 * 1000;
  // Twice the free space: other programs may free space while the test runs.
  const size_t frames = static_cast<size_t>(2 * (free / kFrameBytes) + 2);
  WriteAvi(File("bomb.avi"), ZyuvFormat(FormatVariant::Compressed, 8192, 1000),
           std::vector<std::vector<uint8_t>>(frames));
  const uint64_t needed = AviFileBytes(kFrameBytes, frames);

  const ToolRun info = RunWith({"info", File("bomb.avi")});
  EXPECT_NE(info.out.find("decoded  24576000 bytes a frame at 24 bits, " + std::to_string(needed) +
                          " bytes as an AVI file of " + std::to_string(frames) + " frames"),
            std::string::npos)
      << info.out;
  const ToolRun json = RunWith({"info", File("bomb.avi"), "--json"});
  EXPECT_NE(json.out.find("\"decoded\": {\"frameBytes\": 24576000, \"aviBytes\": " + std::to_string(needed) + "}"),
            std::string::npos)
      << json.out;

  for (const bool force : {false, true}) {
    std::vector<std::string> args = {"decode", File("bomb.avi"), "-o", File("out.avi")};
    if (force) args.push_back("--force");
    const ToolRun decode = RunWith(args);
    EXPECT_EQ(decode.status, 1) << force;
    EXPECT_EQ(Lines(decode.err), 1u) << decode.err;
    // The other streams can take at most what the input holds besides its frames.
    const uint64_t withOthers = needed + std::filesystem::file_size(File("bomb.avi"));
    EXPECT_NE(decode.err.find(File("out.avi") + ": needs " + std::to_string(withOthers) + " bytes"),
              std::string::npos)
        << decode.err;
    EXPECT_NE(decode.err.find("but its file system has "), std::string::npos) << decode.err;
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"bomb.avi", "clip.avi", "windows"})) << "nothing written";
  }
}

// The same for encode: its output, at the most the largest variant takes,
// is compared with the free space before anything is written.
TEST_F(SizeLimitsTest, AnEncodeThatCouldPassTheFreeSpaceIsRefusedBeforeWriting) {
  struct statvfs space {};
  ASSERT_EQ(::statvfs(File("").c_str(), &space), 0);
  const uint64_t free = uint64_t{space.f_bavail} * space.f_frsize;
  constexpr uint16_t kBombWidth = 4096;
  constexpr uint16_t kBombHeight = 1000;
  const uint64_t frameBytes = StatedFrameSize(FormatVariant::Packed, kBombWidth, kBombHeight);  // the largest variant here
  // Twice the free space: other programs may free space while the test runs.
  const size_t frames = static_cast<size_t>(2 * (free / frameBytes) + 2);
  VideoStreamFormat format;
  format.header.biWidth = kBombWidth;
  format.header.biHeight = kBombHeight;
  format.header.biBitCount = 8;
  format.header.biClrUsed = 256;
  format.colourTable.assign(1024, 0x40);
  std::vector<std::vector<uint8_t>> chunks(frames);
  chunks[0].assign(size_t{kBombWidth} * kBombHeight, 0x11);
  WriteAvi(File("bomb.avi"), format, chunks);

  const ToolRun encode = RunWith({"encode", File("bomb.avi"), "-o", File("out.avi"), "--force"});
  EXPECT_EQ(encode.status, 1);
  const uint64_t needed = AviFileBytes(frameBytes, frames) + std::filesystem::file_size(File("bomb.avi"));
  EXPECT_NE(encode.err.find(File("out.avi") + ": needs " + std::to_string(needed) + " bytes"),
            std::string::npos)
      << encode.err;
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"bomb.avi", "clip.avi", "windows"})) << "nothing written";
}

}  // namespace
