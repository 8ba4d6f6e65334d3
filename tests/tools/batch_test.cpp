// Several inputs for decode and encode, as a folder is worked: each output
// named from -o (a folder, or %n for the input's name), a line for each file,
// a summary, exit status 1 when any failed, and every good file's output
// whole beside a bad one.
#include <gtest/gtest.h>

#include "media/common/little_endian.h"
#include "tests/tools/tool_test.h"

namespace {

class BatchTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    std::filesystem::create_directory(File("in"));
    WriteRgbAvi(File("in/one.avi"), TestClip(24, 8, 3));
    WriteRgbAvi(File("in/two.avi"), TestClip(32, 8, 4));
    WriteFileAtomically(File("in/bad.avi"), std::vector<uint8_t>(64, 'x'));
  }
  std::vector<std::string> Inputs() const { return {File("in/one.avi"), File("in/bad.avi"), File("in/two.avi")}; }
};

TEST_F(BatchTest, EncodeAndDecodeGoOnPastABadFileAndSumUp) {
  std::vector<std::string> encode = {"encode"};
  for (const std::string& input : Inputs()) encode.push_back(input);
  encode.insert(encode.end(), {"-o", File("z/"), "--variant", "packed"});
  const ToolRun encoded = RunWith(encode);
  EXPECT_EQ(encoded.status, 1);
  EXPECT_EQ(encoded.out, File("z/one.avi") + ": 3 frames of 24x8, packed, 12.00 bits per pixel\n" + File("z/two.avi") +
                             ": 4 frames of 32x8, packed, 12.00 bits per pixel\n");
  // The variant's note once for the batch, the bad file's line, the summary.
  EXPECT_EQ(Lines(encoded.err), 3u) << encoded.err;
  EXPECT_NE(encoded.err.find("\nvavirave: " + File("in/bad.avi") + ": "), std::string::npos) << encoded.err;
  EXPECT_NE(encoded.err.find("\nvavirave: 1 of 3 files with errors: " + File("in/bad.avi") + "\n"), std::string::npos)
      << encoded.err;
  EXPECT_EQ(ReadAvi(File("z/one.avi")).frames.size(), 3u);
  EXPECT_EQ(ReadAvi(File("z/two.avi")).frames.size(), 4u);
  // The workers' drivers, which coded 24x8 pictures first, code the 32x8
  // ones as a run of that file alone does.
  ASSERT_EQ(RunWith({"encode", File("in/two.avi"), "-o", File("two-alone.avi"), "--variant", "packed", "-q"}).status,
            0);
  EXPECT_EQ(ReadAvi(File("z/two.avi")).frames, ReadAvi(File("two-alone.avi")).frames);

  // Each into a Y4M file named after it, and its sound track (none here) not asked.
  std::vector<std::string> decode = {"decode", File("z/one.avi"),   File("in/bad.avi"), File("z/two.avi"),
                                     "-o",     File("y/%n-out.y4m")};
  std::filesystem::create_directory(File("y"));
  const ToolRun decoded = RunWith(decode);
  EXPECT_EQ(decoded.status, 1);
  EXPECT_EQ(Lines(decoded.out), 2u) << decoded.out;
  EXPECT_EQ(Lines(decoded.err), 2u) << decoded.err;
  EXPECT_NE(decoded.err.find("1 of 3 files with errors: " + File("in/bad.avi")), std::string::npos) << decoded.err;
  for (const auto& [name, width, frames] : {std::tuple{"one", 24u, 3u}, std::tuple{"two", 32u, 4u}}) {
    const std::vector<uint8_t> y4m = ReadFileBytes(File(std::string("y/") + name + "-out.y4m"));
    const std::string header = "YUV4MPEG2 W" + std::to_string(width) + " H8 ";
    EXPECT_EQ(std::string(y4m.begin(), y4m.begin() + static_cast<ptrdiff_t>(header.size())), header) << name;
    // The header line, then each frame: its line and 4:2:0 planes.
    const size_t headerBytes = static_cast<size_t>(std::find(y4m.begin(), y4m.end(), '\n') - y4m.begin()) + 1;
    EXPECT_EQ(y4m.size(), headerBytes + frames * (6 + width * 8 * 3 / 2)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(File("y/bad-out.y4m")));

  // All good: one line each and the summary on stdout, status 0; a folder
  // that exists needs no final '/'.
  std::filesystem::create_directory(File("d"));
  const ToolRun good = RunWith({"decode", File("z/one.avi"), File("z/two.avi"), "-o", File("d")});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.out, File("d/one.avi") + ": 3 frames of 24x8 from a packed stream, 24-bit\n" + File("d/two.avi") +
                          ": 4 frames of 32x8 from a packed stream, 24-bit\n2 files done\n");
  // The workers' drivers, which decoded 24x8 frames first, decode the
  // 32x8 ones as a run of that file alone does.
  ASSERT_EQ(RunWith({"decode", File("z/two.avi"), "-o", File("alone.avi"), "-q"}).status, 0);
  EXPECT_EQ(ReadAvi(File("d/two.avi")).frames, ReadAvi(File("alone.avi")).frames);
  EXPECT_EQ(ReadAvi(File("d/two.avi")).frames.size(), 4u);
}

}  // namespace
