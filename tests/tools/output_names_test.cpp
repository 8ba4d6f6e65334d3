// Output names as the user wrote them: as long as a folder takes (the
// temporary file beside it must fit too), numbered as printf numbers them
// ("%d", "%5d", "%010d"), and any other printf number refused rather than
// taken for a literal name.
#include <gtest/gtest.h>

#include <climits>

#include "tests/tools/tool_test.h"

namespace {

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class OutputNamesTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    WriteRgbAvi(File("rgb.avi"), TestClip(16, 8, 3));
    const ToolRun encoded = RunWith({"encode", File("rgb.avi"), "-o", File("clip.avi"), "--quiet"});
    ASSERT_EQ(encoded.status, 0) << encoded.err;
  }
};

TEST_F(OutputNamesTest, NamesAsLongAsAFolderTakesAreWritten) {
  for (const size_t length : {size_t{200}, size_t{239}, size_t{240}, size_t{250}, size_t{NAME_MAX}}) {
    std::filesystem::create_directory(File("out"));
    for (const char* extension : {".bmp", ".avi", ".y4m"}) {
      const std::string name = std::string(length - 4, 'n') + extension;
      const ToolRun run = RunWith({"decode", File("clip.avi"), "-o", File("out/" + name), "--quiet"});
      EXPECT_EQ(run.status, 0) << length << extension << ": " << run.err;
      const std::vector<std::string> names = NamesIn(File("out"));
      EXPECT_EQ(names, std::vector<std::string>{name}) << length << extension;
      std::filesystem::remove(File("out/" + name));
    }
    std::filesystem::remove(File("out"));
  }
}

TEST_F(OutputNamesTest, FrameNumbersAreWrittenAsPrintfWritesThemAndOtherNumbersAreRefused) {
  const struct Taken {
    std::string pattern;
    std::vector<std::string> names;
  } taken[] = {
      {"f%d.png", {"f0.png", "f1.png", "f2.png"}},
      {"f%03d.png", {"f000.png", "f001.png", "f002.png"}},
      {"f%010d.png", {"f0000000000.png", "f0000000001.png", "f0000000002.png"}},
      {"f%5d.png", {"f    0.png", "f    1.png", "f    2.png"}},
      {"f%0d.png", {"f0.png", "f1.png", "f2.png"}},
      {"%2d.png", {" 0.png", " 1.png", " 2.png"}},
  };
  for (const Taken& c : taken) {
    std::filesystem::create_directory(File("out"));
    const ToolRun run = RunWith({"decode", File("clip.avi"), "-o", File("out/" + c.pattern)});
    EXPECT_EQ(run.status, 0) << c.pattern << ": " << run.err;
    EXPECT_EQ(NamesIn(File("out")), c.names) << c.pattern;
    // And read back in the same order by the same pattern.
    const ToolRun back = RunWith({"encode", File("out/" + c.pattern), "-o", File("back.avi"), "--force", "--quiet"});
    EXPECT_EQ(back.status, 0) << c.pattern << ": " << back.err;
    EXPECT_EQ(ReadAvi(File("back.avi")).frames.size(), 3u) << c.pattern;
    std::filesystem::remove_all(File("out"));
  }
  // A '%' that starts no printf number is part of the name.
  ASSERT_EQ(RunWith({"decode", File("clip.avi"), "-o", File("100%.png"), "--frame", "2"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(File("100%.png")));

  for (const char* number : {"%-d", "%-5d", "%+d", "% d", "%#d", "%.3d", "%ld", "%zd", "%'d", "%00d", "%0256d"}) {
    const std::string pattern = std::string("g") + number + ".png";
    const ToolRun run = RunWith({"decode", File("clip.avi"), "-o", File(pattern)});
    EXPECT_EQ(run.status, 2) << pattern;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
              "vavirave: '" + File(pattern) +
                  "': the frame number is written %d, %Nd (padded with spaces) or %0Nd (with zeros) with N "
                  "up to 255, not " +
                  number + "\n")
        << pattern;
    const ToolRun input = RunWith({"encode", File(pattern), "-o", File("refused.avi")});
    EXPECT_EQ(input.status, 2) << pattern << " as an input: " << input.err;
  }
  for (const std::string& name : NamesIn(File("")))
    EXPECT_FALSE(name.starts_with('g') || name == "refused.avi") << name << " was written";
}

}  // namespace
