// The commands end to end, through the same entry main uses.
#include <gtest/gtest.h>

#include "media/common/little_endian.h"
#include "media/image/bmp_file.h"
#include "media/image/png_file.h"
#include "session/variant_names.h"
#include "tests/tools/test_bitmaps.h"
#include "tests/tools/tool_test.h"

namespace {

// Each test hands RunWith an argument list and judges the exit status, the printed text and the
// files in the test's folder. Status 0 is success, 1 is bad input and 2 is bad usage.
class RunToolTest : public ToolTest {
 protected:
  // gtest calls this before each test, so every test finds these four inputs newly written: one
  // good picture and three that encode must refuse.
  void SetUp() override {
    ToolTest::SetUp();
    WriteFileAtomically(folder_.File("picture.bmp"), SerializeBmp(PatternBitmap(10, 6, 24)));
    // Three pixels is one below the least width of 4, so this otherwise good picture is refused
    // for its width alone.
    WriteFileAtomically(folder_.File("narrow.bmp"), SerializeBmp(PatternBitmap(3, 6, 24)));
    std::vector<uint8_t> deep = SerializeBmp(PatternBitmap(8, 2, 24));
    // The bit count of a BMP lies at offset 28: 14 bytes of file header, then 14 bytes into the
    // info header. Only this field changes, from 24 to 12, so the depth is what the error has to
    // name.
    StoreLe16(deep.data() + 28, 12);
    WriteFileAtomically(folder_.File("deep.bmp"), deep);
    // The name ends in .bmp but the five bytes are plain text, so the refusal has to come from the
    // content.
    WriteFileAtomically(folder_.File("text.bmp"), std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
  }
};

// Takes one picture through encode and back in each variant. Decode is told the variant and the
// size again on its command line, and the result is checked for size and depth, not for pixel
// values.
TEST_F(RunToolTest, EncodeThenDecodeWritesTheFrameAndTheBitmap) {
  for (const char* variant : {"truncated", "packed", "compressed"}) {
    // Each turn writes the same two files, so both commands need --force from the second variant
    // on.
    const ToolRun encode =
        RunWith({"frame", "encode", "--variant", variant, "--force", File("picture.bmp"), File("frame")});
    // Stops the test at once: after a failed encode, the file "frame" could still be the previous
    // variant's and the checks below would judge that one.
    ASSERT_EQ(encode.status, 0) << variant << ": " << encode.err;
    EXPECT_EQ(ReadFileBytes(File("frame")).size(), FrameBytesOccupied(*VariantFromName(variant), 10, 6)) << variant;

    // The variant is joined with '=' here and given as a separate argument to encode above, so
    // both spellings are exercised.
    const ToolRun decode = RunWith({"frame", "decode", "--variant=" + std::string(variant), "--width", "10", "--height",
                                    "6", "--force", File("frame"), File("decoded.bmp")});
    ASSERT_EQ(decode.status, 0) << variant << ": " << decode.err;
    const Bitmap decoded = ParseBmp(ReadFileBytes(File("decoded.bmp")));
    EXPECT_EQ(decoded.width, 10);
    EXPECT_EQ(decoded.height, 6);
    // The 24-bit picture comes back with 16 bits a pixel, so decoded.bmp cannot be compared byte
    // for byte with picture.bmp.
    EXPECT_EQ(decoded.bitCount, 16);
  }
}

TEST_F(RunToolTest, PngInputGivesTheFrameOfTheSameBmp) {
  WriteFileAtomically(File("picture.png"), SerializePng(PatternBitmap(10, 6, 24)));
  for (const char* input : {"picture.bmp", "picture.png"}) {
    // The output is named after its input, picture.bmp.frame and picture.png.frame, so no --force
    // is needed and both frames are still there to compare after the loop.
    const ToolRun run = RunWith({"frame", "encode", "--variant", "compressed", File(input), File(input) + ".frame"});
    ASSERT_EQ(run.status, 0) << input << ": " << run.err;
  }
  EXPECT_EQ(ReadFileBytes(File("picture.png.frame")), ReadFileBytes(File("picture.bmp.frame")));
}

TEST_F(RunToolTest, BadInputAndBadUsageAreReportedAndLeaveNoOutput) {
  // A packed frame takes 12 bits a pixel, so 4x2 needs 4 * 2 * 12 / 8 = 12 bytes; 11 is the
  // longest frame that is still too short.
  WriteFileAtomically(File("short.frame"), std::vector<uint8_t>(11));
  // Listed after short.frame is written, so it holds all the inputs and any name a case adds or
  // removes shows as a difference.
  const std::vector<std::string> before = folder_.Names();
  const std::string out = File("out");
  // The message is only the start of the error after the program's name, so a row may stop before
  // the rest of a longer text, as "No such file" does.
  const struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"frame", "encode", "--variant", "packed", File("missing.bmp"), out},
       1,
       File("missing.bmp") + ": cannot open: No such file"},
      {{"frame", "encode", "--variant", "packed", File("text.bmp"), out},
       1,
       File("text.bmp") + ": not a BMP or PNG file"},
      {{"frame", "encode", "--variant", "packed", File("deep.bmp"), out},
       1,
       File("deep.bmp") + ": unsupported depth of 12 bits"},
      {{"frame", "encode", "--variant", "packed", File("narrow.bmp"), out},
       1,
       File("narrow.bmp") + ": picture is 3 pixels wide"},
      {{"frame", "encode", "--variant", "packed", File("picture.bmp"), File("no-such-folder/out")},
       1,
       File("no-such-folder/out") + ": cannot create"},
      {{"frame", "decode", "--variant", "packed", "--width", "4", "--height", "2", File("short.frame"), out},
       1,
       File("short.frame") + ": frame of 11 bytes is shorter than the 12 bytes of a 4x2 packed frame"},
      {{"frame", "decode", "--variant", "packed", "--width", "8", "--height", "2", File("picture.bmp"),
        File("no-such-folder/out.bmp")},
       1,
       File("no-such-folder/out.bmp") + ": cannot create"},
      {{"frame", "encode", "--variant", "tiny", File("picture.bmp"), out}, 2, "--variant takes truncated"},
      {{"frame", "encode", File("picture.bmp"), out}, 2, "missing --variant"},
      {{"frame", "encode", "--variant", "packed", File("picture.bmp")}, 2, "missing operand"},
      {{"frame", "encode", "--variant", "packed", File("picture.bmp"), out, "more"}, 2, "unexpected operand 'more'"},
      {{"frame", "encode", "--variant"}, 2, "--variant needs a value"},
      {{"frame", "encode", "--colour", "red"}, 2, "unknown option --colour"},
      {{"frame", "decode", "--variant", "packed", "--width", "3", "--height", "2", File("short.frame"), out},
       2,
       "--width takes a whole number from 4 to 65535, not '3'"},
      {{"frame", "decode", "--variant", "packed", "--width", "8", "--height", "2x", File("short.frame"), out},
       2,
       "--height takes a whole number"},
      {{"frame", "decode", "--variant", "packed", "--height", "2", File("short.frame"), out}, 2, "missing --width"},
      {{"encode", File("picture.bmp"), "-o", out + ".avi", "--fps", "0"}, 2, "--fps takes frames per second"},
      {{"encode", File("picture.bmp"), "-o", out + ".avi", "--fps", "29.9999"}, 2, "--fps takes frames per second"},
      {{"encode", File("picture.bmp"), "-o", out + ".avi", "--threads", "0"},
       2,
       "--threads takes a whole number from 1 to 256"},
      {{"encode", File("picture.bmp"), "-o", out + ".avi", "--variant", "tiny"}, 2, "--variant takes truncated"},
      {{"encode", File("picture.bmp"), "-o", out + ".avi", "--quiet=yes"}, 2, "--quiet takes no value"},
      {{"encode", File("picture.bmp"), "-o", out + ".mp4"}, 2, "the output of encode is an AVI file"},
      {{"encode", File("picture.bmp")}, 2, "missing --output"},
      {{"decode", File("picture.bmp"), "-o", out + ".gif"}, 2, "OUT is a .avi file, a .bmp or .png picture"},
      {{"decode", File("picture.bmp"), "-o", out + ".avi", "--frame", "2"}, 2, "--frame picks the frame"},
      {{"decode", File("picture.bmp"), "-o", out + ".png", "--depth", "16"}, 2, "--depth 16 is for .avi and .bmp"},
      {{"decode", File("picture.bmp"), "-o", out + ".avi", "--depth", "8"}, 2, "--depth takes 16 or 24, not '8'"},
      {{"decode", File("picture.bmp"), "-o", out + "%d-%d.png"}, 2, "'" + out + "%d-%d.png' holds two frame numbers"},
      {{"info", File("picture.bmp"), "--verbose"}, 2, "unknown option --verbose"},
      {{"frame", "squash"}, 2, "unknown command 'frame squash'"},
      {{"paint"}, 2, "unknown command 'paint'"},
      {{"--bogus"}, 2, "unknown option '--bogus'"},
      {{"-x", "info"}, 2, "unknown option '-x'"},
      {{}, 2, "no command given"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunWith(c.args);
    std::string command;
    for (const std::string& arg : c.args) command += arg + " ";
    EXPECT_EQ(run.status, c.status) << command;
    // rfind from position 0 can match only at the very start, so a result of 0 means that the
    // error begins with this text.
    EXPECT_EQ(run.err.rfind("vavirave: " + c.message, 0), 0u) << command << "\n  said: " << run.err;
    // Bad input is one line; bad usage adds the usage line.
    EXPECT_EQ(Lines(run.err), c.status == 1 ? 1u : 2u) << command << "\n  said: " << run.err;
    // Compares two truths: the usage must be there for status 2 and must be absent for status 1.
    // The leading newline makes it start a line of its own after the message.
    EXPECT_EQ(run.err.find("\nUsage: vavirave ") != std::string::npos, c.status == 2) << command;
    EXPECT_EQ(run.out, "") << command;
    // Checked after every case, so the first failure names the command that left the file; the
    // cases after it then fail too, as the file stays.
    EXPECT_EQ(folder_.Names(), before) << command << " left files behind";
  }
}

TEST_F(RunToolTest, HelpListsTheCommandsAndEachCommandExplainsItself) {
  const ToolRun help = RunWith({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* usage :
       {"encode IN... -o OUT.avi|DIR/ [--variant truncated|packed|compressed] [--fps N]",
        "decode IN.avi... -o OUT [--format y4m|bgr24|rgb24]", "info IN.avi", "repair IN.avi... -o OUT.avi|DIR/",
        "frame encode --variant", "frame decode --variant", "demo [--output DIR]"}) {
    EXPECT_NE(help.out.find(usage), std::string::npos) << usage;
  }
  // The first list spells out its type because the loop cannot deduce one from nested braces
  // alone; the others convert to it.
  for (std::vector<std::string> args : {std::vector<std::string>{"frame", "encode", "--help"},
                                        {"frame", "decode", "-h"},
                                        {"demo", "--help"},
                                        {"encode", "--help"},
                                        {"decode", "-h"},
                                        {"info", "--help"},
                                        {"repair", "--help"}}) {
    const ToolRun run = RunWith(args);
    EXPECT_EQ(run.status, 0) << args[0];
    EXPECT_EQ(run.out.rfind("Usage: vavirave " + args[0], 0), 0u) << run.out;
  }
  const ToolRun group = RunWith({"frame", "--help"});
  EXPECT_EQ(group.status, 0);
  EXPECT_NE(group.out.find("frame decode"), std::string::npos);
  // The help of a group is narrower than the full help: it holds the frame commands and leaves out
  // the others.
  EXPECT_EQ(group.out.find("demo"), std::string::npos);
  // The group alone is bad usage that shows what it holds.
  const ToolRun bare = RunWith({"frame"});
  EXPECT_EQ(bare.status, 2);
  // The bare group prints on stderr the same text that its --help prints on stdout, after one line
  // of error, so the two must be kept alike.
  EXPECT_EQ(bare.err, "vavirave: 'frame' needs a subcommand\n" + group.out);
}

TEST_F(RunToolTest, DemoWritesTheFilesAndPrintsOneRowPerVariant) {
  const std::string output = File("demo");
  const ToolRun demo = RunWith({"demo", "--output", output, "--speed-frames", "8"});
  ASSERT_EQ(demo.status, 0) << demo.err;
  // The figures fit 320x240, which is 76800 pixels: 76800 bytes are 8 bits a pixel, 115200 are 12,
  // and 57648 are 6.005, shown as 6.00. The newline ties each row to the start of a line, and the
  // spaces between the columns count.
  for (const char* row : {"\ntruncated          76800        8.00", "\npacked            115200       12.00",
                          "\ncompressed         57648        6.00"}) {
    EXPECT_NE(demo.out.find(row), std::string::npos) << "missing row " << row << " in\n" << demo.out;
  }
  EXPECT_NE(demo.out.find("Speed at 640x480"), std::string::npos) << demo.out;
  EXPECT_EQ(ReadAvi(output + "/original.avi").frames.size(), 45u);
  for (FormatVariant variant : kAllVariants) {
    const std::string name(VariantName(variant));
    const AviFile file = ReadAvi(output + "/" + name + ".avi");
    EXPECT_EQ(file.frames.size(), 45u) << name;
    EXPECT_EQ(file.contents.videoFormat.header.biBitCount, BitCountOfVariant(variant)) << name;
    // The first, middle and last of 45 frames, counted from 0. Three variants by three frames make
    // 9 pictures; with original.avi, three clips and two screenshots that is the 15 files counted
    // below.
    for (const char* frame : {"000", "022", "044"}) {
      const Bitmap picture = ParsePng(ReadFileBytes(output + "/" + name + "-frame-" + frame + ".png"));
      EXPECT_EQ(picture.width, 640) << name << " " << frame;
      EXPECT_EQ(picture.height, 240) << name << " " << frame;
    }
  }
  // The compressed clip played through the overlay and through the VGA.
  for (const char* screenshot : {"/overlay-screenshot.png", "/vga-screenshot.png"}) {
    const Bitmap screen = ParsePng(ReadFileBytes(output + screenshot));
    EXPECT_EQ(screen.width, 640) << screenshot;
    EXPECT_EQ(screen.height, 480) << screenshot;
  }
  const size_t psnr = demo.out.find("against the VGA path (ICDecompress, 16-bit): PSNR ");
  // Without this stop a missing label would go unnoticed: npos + 5 wraps round to 4, and the
  // number would be read from unrelated text.
  ASSERT_NE(psnr, std::string::npos) << demo.out;
  // The label itself ends in "PSNR ", so the search from its start finds that one; 5 skips the
  // word and its space, and stod stops at the first character that is not part of the number.
  EXPECT_GE(std::stod(demo.out.substr(demo.out.find("PSNR ", psnr) + 5)), 28.0) << demo.out;
  // Nothing but the demo's own files, and the user's settings untouched.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(output), {}), 15);
  EXPECT_FALSE(std::filesystem::exists(File("windows/system.ini")));
}

}  // namespace
