// info over several files, and over files whose header is damaged: each is
// described as far as it can be, and --json stays JSON.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/tools/tool_program.h"
#include "tests/tools/tool_test.h"

namespace {

// Runs info on whole, truncated, non-AVI and missing files, and compares the exit status, the
// standard output and the error text. The fixture writes four input files anew for each test, and
// the tests pass them to RunWith in chosen orders, so that a good file after a bad one shows
// whether the run went on. The last test makes its own inputs and goes through encode and decode
// as well, where messages count frames, pixels and bytes.
class InfoFilesTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // The clips differ in length and rate, 1 frame at 15 and 2 at 25, so each report can be told
    // from the other.
    WriteRgbAvi(File("a.avi"), TestClip(8, 4, 1), 15);
    WriteRgbAvi(File("b.avi"), TestClip(8, 4, 2), 25);
    const std::vector<uint8_t> whole = ReadFileBytes(File("b.avi"));
    // Cut inside the header list: RIFF and its size are there, no stream is.
    WriteFileAtomically(File("cut.avi"), std::vector<uint8_t>(whole.begin(), whole.begin() + 100));
    // Six bytes with the newline, the size the JSON test expects back.
    WriteFileAtomically(File("text.avi"), std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'});
  }
};

TEST_F(InfoFilesTest, SeveralFilesAreDescribedInTurnAndAsOneJsonArray) {
  const ToolRun text = RunWith({"info", File("a.avi"), File("b.avi")});
  ASSERT_EQ(text.status, 0) << text.err;
  // The search text starts with the blank line, so the separator between the reports is checked
  // too.
  const size_t second = text.out.find("\n\nfile     " + File("b.avi"));
  ASSERT_NE(second, std::string::npos) << text.out;
  // rfind from position 0 can match only at the very start, so a result of 0 means the output
  // begins with this text.
  EXPECT_EQ(text.out.rfind("file     " + File("a.avi"), 0), 0u) << text.out;
  EXPECT_NE(text.out.find("frames   1, 1 key frame, 15 frames/s"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("frames   2, 2 key frames, 25 frames/s"), std::string::npos) << text.out;

  const ToolRun json = RunWith({"info", "--json", File("a.avi"), File("b.avi")});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out.rfind("[\n{\n  \"file\": \"" + File("a.avi") + "\"", 0), 0u) << json.out;
  EXPECT_NE(json.out.find("\n},\n{\n  \"file\": \"" + File("b.avi") + "\""), std::string::npos) << json.out;
  // The last four characters close the object and the array, with no comma after the last element.
  EXPECT_EQ(json.out.substr(json.out.size() - 4), "}\n]\n") << json.out;
  // One file is one object, as before.
  const ToolRun one = RunWith({"info", "--json", File("a.avi")});
  EXPECT_EQ(one.out.rfind("{\n", 0), 0u) << one.out;
}

TEST_F(InfoFilesTest, AFileWithADamagedHeaderShowsWhatWasReadAndTheError) {
  const ToolRun text = RunWith({"info", File("cut.avi"), File("a.avi")});
  EXPECT_EQ(text.status, 1);
  for (const std::string& part :
       {"file     " + File("cut.avi") + ", 100 bytes, 1 RIFF part\n", std::string("damage   offset "),
        "error    " + File("cut.avi") + ": no video stream could be read; offset ", "\n\nfile     " + File("a.avi")}) {
    EXPECT_NE(text.out.find(part), std::string::npos) << "missing '" << part << "' in\n" << text.out;
  }
  EXPECT_EQ(text.err.rfind("vavirave: " + File("cut.avi") + ": no video stream could be read; offset ", 0), 0u)
      << text.err;
  // Its line, and the summary naming it.
  EXPECT_EQ(Lines(text.err), 2u) << text.err;
  EXPECT_NE(text.err.find("\nvavirave: 1 of 2 files with errors: " + File("cut.avi") + "\n"), std::string::npos)
      << text.err;

  const ToolRun json = RunWith({"info", "--json", File("text.avi"), File("cut.avi"), File("a.avi")});
  EXPECT_EQ(json.status, 1);
  for (const std::string& part :
       {"[\n{\n  \"file\": \"" + File("text.avi") + "\",\n  \"error\": \"" + File("text.avi") +
            ": not an AVI file (6 bytes)\",\n  \"bytes\": 6\n},\n",
        "{\n  \"file\": \"" + File("cut.avi") + "\",\n  \"error\": \"" + File("cut.avi") + ": no video stream",
        std::string("\"riffParts\": 1,\n  \"streams\": [],\n  \"damageCount\": "), std::string("\"video\": {")}) {
    EXPECT_NE(json.out.find(part), std::string::npos) << "missing '" << part << "' in\n" << json.out;
  }
  // Both failures are told, and the summary names them.
  EXPECT_EQ(Lines(json.err), 3u) << json.err;
  const ToolRun missing = RunWith({"info", "--json", File("none.avi")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "{\n  \"file\": \"" + File("none.avi") + "\",\n  \"error\": \"" + File("none.avi") +
                             ": cannot open: No such file or directory\"\n}\n");
}

// JSON is UTF-8 text and file names are bytes: a name that is not UTF-8 is
// shown with U+FFFD for each stray byte and given whole in hex beside it,
// for a readable file and an unreadable one alike; a UTF-8 name is kept.
TEST_F(InfoFilesTest, NamesThatAreNotUtf8StayValidJsonAndAreGivenInHex) {
  const std::string latin1 = File("caf\xe9.avi");  // "café" in Latin-1
  const std::string cut = File(
      "\xc0\xaf"
      "cut.avi");                                    // an overlong "/"
  const std::string utf8 = File("caf\xc3\xa9.avi");  // "café" in UTF-8
  std::filesystem::copy_file(File("a.avi"), latin1);
  std::filesystem::copy_file(File("cut.avi"), cut);
  std::filesystem::copy_file(File("a.avi"), utf8);
  const auto hex = [](const std::string& bytes) {
    std::string text;
    char digits[3];
    for (const char c : bytes) {
      std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
      text += digits;
    }
    return text;
  };
  const ToolRun json = RunWith({"info", "--json", latin1, cut, utf8});
  EXPECT_EQ(json.status, 1) << json.err;
  for (const std::string& part :
       {"{\n  \"file\": \"" + File("caf\\ufffd.avi") + "\",\n  \"fileHex\": \"" + hex(latin1) + "\",\n  \"bytes\": ",
        "{\n  \"file\": \"" + File("\\ufffd\\ufffdcut.avi") + "\",\n  \"fileHex\": \"" + hex(cut) +
            "\",\n  \"error\": \"" + File("\\ufffd\\ufffdcut.avi") + ": no video stream",
        "{\n  \"file\": \"" + utf8 + "\",\n  \"bytes\": "}) {
    EXPECT_NE(json.out.find(part), std::string::npos) << "missing '" << part << "' in\n" << json.out;
  }
  WriteFileAtomically(File("out.json"), std::vector<uint8_t>(json.out.begin(), json.out.end()));
  EXPECT_EQ(Shell("iconv -f UTF-8 -t UTF-8 < " + ShellWord(File("out.json")) + " > /dev/null 2>&1").status, 0)
      << "the output is not UTF-8";
}

// Counts of one read as one, in every message that counts.
TEST_F(InfoFilesTest, CountsOfOneAreSingular) {
  WriteRgbAvi(File("one.avi"), TestClip(8, 4, 1), 15);
  const ToolRun encode = RunWith({"encode", File("one.avi"), "-o", File("one-zyuv.avi")});
  // 8x4 is 32 pixels, so 18.00 bits each make 576 bits, or 72 bytes.
  EXPECT_EQ(encode.out, File("one-zyuv.avi") + ": 1 frame of 8x4, compressed, 18.00 bits per pixel\n");
  const ToolRun decode = RunWith({"decode", File("one-zyuv.avi"), "-o", File("one.y4m")});
  EXPECT_EQ(decode.out, File("one.y4m") + ": 1 frame of 8x4 from a compressed stream, 24-bit\n");
  const ToolRun picked = RunWith({"decode", File("one-zyuv.avi"), "-o", File("x.bmp"), "--frame", "1"});
  // Frames count from 0, so 1 is the first number out of range here.
  EXPECT_EQ(picked.err, "vavirave: " + File("one-zyuv.avi") + ": has 1 frame; --frame takes 0 only\n");
  Bitmap narrow = MakeBitmap(1, 1, 24);
  WriteRgbAvi(File("narrow.avi"), {narrow}, 15);
  const ToolRun thin = RunWith({"encode", File("narrow.avi"), "-o", File("thin.avi")});
  EXPECT_NE(thin.err.find("picture is 1 pixel wide"), std::string::npos) << thin.err;
  WriteFileAtomically(File("byte.avi"), std::vector<uint8_t>{'R'});
  const ToolRun byte = RunWith({"info", File("byte.avi")});
  EXPECT_EQ(byte.err, "vavirave: " + File("byte.avi") + ": not an AVI file (1 byte)\n");
}

}  // namespace
