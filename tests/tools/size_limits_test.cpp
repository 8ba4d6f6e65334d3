// What decode, encode and info make of files whose header does not fit
// their frames or whose output would not fit anywhere: frames longer than
// their format, a size the driver cannot decode, an output larger than the
// free disk.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <filesystem>

#include "media/image/png_file.h"
#include "tests/support/png_announcing.h"
#include "tests/tools/bounded_run.h"
#include "tests/tools/tool_test.h"

namespace {

constexpr uint16_t kWidth = 64;
constexpr uint16_t kHeight = 20;
constexpr uint32_t kFrames = 7;

void WriteBytes(const std::string& path, const std::string& text) {
  WriteFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()));
}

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

// An uncompressed input whose header states 64x1 over frames of 64x48: the
// frames are read as the header says, and info and encode say so.
TEST_F(SizeLimitsTest, UncompressedFramesLongerThanTheirHeaderAreDamageInInfoAndEncode) {
  const std::vector<Bitmap> clip = TestClip(64, 48, 3);
  std::vector<std::vector<uint8_t>> frames;
  for (const Bitmap& picture : clip) frames.push_back(picture.pixels);
  VideoStreamFormat format;
  format.header.biWidth = 64;
  format.header.biHeight = 1;
  format.header.biBitCount = 24;
  WriteAvi(File("short-header.avi"), format, frames);
  const std::string description =
      "3 frames are longer than the 192 bytes of their format (27072 bytes more in all, from frame 0): the header "
      "states a smaller size or variant than they were made with";
  const ToolRun info = RunWith({"info", File("short-header.avi")});
  EXPECT_NE(info.out.find("damage   1 found"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find(description), std::string::npos) << info.out;
  const ToolRun encode = RunWith({"encode", File("short-header.avi"), "-o", File("out.avi"), "--quiet"});
  EXPECT_EQ(encode.status, 1);
  EXPECT_EQ(encode.err, "vavirave: " + File("short-header.avi") + ": " + description +
                            "; the 3 frames, encoded as the header says, are in " + File("out.avi") + "\n");
  EXPECT_EQ(ReadAvi(File("out.avi")).frames.size(), 3u);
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

// The query tests neither size nor variant: info asks the driver to begin,
// as decode does, and gives decode's reason instead of a promise.
TEST_F(SizeLimitsTest, InfoGivesTheReasonTheDriverCannotDecodeAndNeverPromises) {
  const struct Case {
    uint16_t width, height, bitCount;
    const char* reason;  // nullptr: decoded
  } cases[] = {
      {64, 48, 16, nullptr},
      {0, 48, 16, "frame size 0x48 is out of range (1 to 65535)"},
      {64, 0, 17, "frame size 64x0 is out of range (1 to 65535)"},
      {64, 48, 18, "'zyuv' frames with biBitCount 18 are none of the three variants (16, 17 or 21)"},
      {16384, 16384, 16, "the driver cannot begin decoding 16384x16384 frames (ICERR_MEMORY)"},
  };
  for (const Case& c : cases) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    VideoStreamFormat format = ZyuvFormat(FormatVariant::Compressed, c.width, c.height);
    format.header.biBitCount = c.bitCount;
    WriteAvi(File("in.avi"), format, {std::vector<uint8_t>(100, 0x10)});
    const ToolRun info = RunWith({"info", File("in.avi")});
    const ToolRun json = RunWith({"info", File("in.avi"), "--json"});
    const ToolRun decode = RunWith({"decode", File("in.avi"), "-o", File("out.avi"), "--force", "--quiet"});
    if (c.reason == nullptr) {
      EXPECT_NE(info.out.find("driver   accepts the format (ICDecompressQuery) and decodes it"), std::string::npos)
          << size << "\n"
          << info.out;
      EXPECT_NE(json.out.find("\"driver\": {\"accepts\": true, \"decodes\": true}"), std::string::npos) << json.out;
      continue;
    }
    EXPECT_NE(info.out.find("driver   accepts the format (ICDecompressQuery) but cannot decode it: " +
                            std::string(c.reason) + "\n"),
              std::string::npos)
        << size << "\n"
        << info.out;
    EXPECT_NE(json.out.find("\"driver\": {\"accepts\": true, \"decodes\": false, \"reason\": \"" +
                            std::string(c.reason) + "\"}"),
              std::string::npos)
        << size << "\n"
        << json.out;
    EXPECT_EQ(decode.status, 1) << size;
    EXPECT_EQ(decode.err, "vavirave: " + File("in.avi") + ": " + c.reason + "\n") << size;
  }
}

// Small files whose headers declare pictures of gigabytes: each is refused
// for its size, from the header, before memory is taken for it. The run is
// capped at 1 GB (the tool took 3 to 13 GB for these before); its peak
// stays far below.
TEST_F(SizeLimitsTest, DeclaredSizesAreCheckedBeforeMemoryIsTakenForThem) {
  VideoStreamFormat rgb;
  rgb.header.biWidth = 65535;
  rgb.header.biHeight = 65535;
  rgb.header.biBitCount = 24;
  WriteAvi(File("huge-rgb.avi"), rgb, std::vector<std::vector<uint8_t>>(3, std::vector<uint8_t>(60000, 0x11)));
  const uint64_t rgbFileBytes = std::filesystem::file_size(File("huge-rgb.avi"));
  WriteFileAtomically(File("huge.png"), PngAnnouncing(32768, 32768, 131 * 1024));
  WriteBytes(File("wide.y4m"), "YUV4MPEG2 W65535 H32768 C420\nFRAME\n");
  WriteBytes(File("full.y4m"), "YUV4MPEG2 W65535 H65535 C444\nFRAME\n" + std::string(4096, '\x80'));
  WriteBytes(File("large.y4m"), "YUV4MPEG2 W16384 H16384 C420\nFRAME\n" + std::string(4096, '\x80'));
  std::filesystem::create_directory(File("pictures"));
  WriteFileAtomically(File("pictures/1.png"), SerializePng(MakeBitmap(8, 8, 24)));
  WriteFileAtomically(File("pictures/2.png"), PngAnnouncing(32768, 32768, 131 * 1024));

  const std::string noDriverForWide = "the driver does not compress 65535x32768 24-bit pictures (ICERR_BADFORMAT)";
  const struct Case {
    std::vector<std::string> args;
    std::string input;  // standard input
    std::string error;
  } cases[] = {
      {{"encode", File("huge-rgb.avi")},
       "/dev/null",
       File("huge-rgb.avi") + ": a 65535x65535 24-bit frame takes 12884705280 bytes, more than the whole file holds (" +
           std::to_string(rgbFileBytes) + ")"},
      {{"encode", File("huge.png")},
       "/dev/null",
       File("huge.png") + ": the driver does not compress 32768x32768 24-bit pictures (ICERR_BADFORMAT)"},
      {{"frame", "encode", "--variant", "packed", File("huge.png"), File("out.frame")},
       "/dev/null",
       File("huge.png") + ": the driver does not compress 32768x32768 24-bit pictures (ICERR_BADFORMAT)"},
      {{"encode", File("pictures")},
       "/dev/null",
       File("pictures/2.png") + ": picture is 32768x32768 where the first is 8x8"},
      {{"encode", File("wide.y4m")}, "/dev/null", File("wide.y4m") + ": " + noDriverForWide},
      {{"encode", "-"}, File("wide.y4m"), "standard input: " + noDriverForWide},
      {{"encode", File("full.y4m")},
       "/dev/null",
       File("full.y4m") + ": the driver does not compress 65535x65535 24-bit pictures (ICERR_BADFORMAT)"},
      // A size the driver takes: the frame is read as far as it goes, and
      // only what arrived is held.
      {{"encode", File("large.y4m")},
       "/dev/null",
       File("large.y4m") + ": frame 0 at offset 29 holds 4096 bytes, fewer than the 402653184 of a 16384x16384 frame"},
  };
  constexpr uint64_t kCap = uint64_t{1} << 30;
  constexpr uint64_t kMostPeak = uint64_t{200} << 20;
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    if (args[0] == "encode") args.insert(args.end(), {"-o", File("out.avi"), "--threads", "4"});
    const std::string what = CommandText(args);
    const BoundedRun run = RunBounded(args, File("windows"), c.input, File("errors"), kCap);
    EXPECT_EQ(run.status, 1) << what;
    EXPECT_EQ(run.err, "vavirave: " + c.error + "\n") << what;
    EXPECT_TRUE(PeakWithin(run, kMostPeak))
        << what << ": peak " << run.peakBytes << " bytes, " << run.inheritedBytes << " at the fork";
    EXPECT_FALSE(std::filesystem::exists(File("out.avi"))) << what;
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
    EXPECT_NE(decode.err.find(File("out.avi") + ": needs " + std::to_string(withOthers) + " bytes"), std::string::npos)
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
  const uint64_t frameBytes =
      StatedFrameSize(FormatVariant::Packed, kBombWidth, kBombHeight);  // the largest variant here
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
  EXPECT_NE(encode.err.find(File("out.avi") + ": needs " + std::to_string(needed) + " bytes"), std::string::npos)
      << encode.err;
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"bomb.avi", "clip.avi", "windows"})) << "nothing written";
}

}  // namespace
