// decode - : an AVI file read from standard input as it arrives, into a
// stream for the next program. The frames are those of the same file read
// from disk; output flows before the input has ended; a dropped frame shows
// the picture before it across the reading's batches; damage ends the
// frames with the reason; what needs the whole file says so.
#include <gtest/gtest.h>

#include <streambuf>

#include "media/common/little_endian.h"
#include "tests/tools/tool_program.h"
#include "tests/tools/tool_test.h"

namespace {

constexpr uint16_t kWidth = 24;
constexpr uint16_t kHeight = 8;
constexpr size_t kFrameBytes = 6 + kWidth * kHeight * 3 / 2;  // "FRAME\n" and 4:2:0 planes

// Standard input that hands out `bytes`, and at `mark` notes how much of the
// output the tool has written by the time it asks for more.
class WatchedInput final : public std::streambuf {
 public:
  WatchedInput(const std::vector<uint8_t>& bytes, size_t mark, const std::ostringstream& out)
      : bytes_(bytes), mark_(mark), out_(out) {}
  size_t OutputAtMark() const { return outputAtMark_; }

 protected:
  int_type underflow() override {
    if (given_ >= bytes_.size()) return traits_type::eof();
    if (given_ == mark_) outputAtMark_ = out_.str().size();
    // Never past the mark in one piece, as a pipe gives what has arrived.
    const size_t end = given_ < mark_ ? mark_ : bytes_.size();
    char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes_.data()));
    setg(begin + given_, begin + given_, begin + end);
    given_ = end;
    return traits_type::to_int_type(*gptr());
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t mark_;
  const std::ostringstream& out_;
  size_t given_ = 0;
  size_t outputAtMark_ = 0;
};

struct PipedRun {
  int status;
  std::string out;
  std::string err;
  size_t outputAtMark;
};

PipedRun DecodePiped(const std::vector<uint8_t>& avi, std::vector<std::string> options, size_t mark = 0) {
  std::vector<std::string> args = {"decode", "-", "--threads", "1"};
  args.insert(args.end(), options.begin(), options.end());
  std::ostringstream out, err;
  WatchedInput buffer(avi, mark == 0 ? avi.size() : mark, out);
  std::istream in(&buffer);
  const int status = RunTool(args, out, err, false, false, &in);
  return {status, out.str(), err.str(), buffer.OutputAtMark()};
}

class PipedInputTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // 40 frames, the last 20 after a pause; frames 9 and 30 dropped.
    const std::vector<Bitmap> clip = TestClip(kWidth, kHeight, 40);
    WriteRgbAvi(File("rgb.avi"), clip);
    ASSERT_EQ(RunWith({"encode", "-q", File("rgb.avi"), "-o", File("z.avi")}).status, 0);
    const AviFile z = ReadAvi(File("z.avi"));
    std::vector<std::vector<uint8_t>> frames = z.frames;
    frames[9].clear();
    frames[30].clear();
    WriteAvi(File("clip.avi"), z.contents.videoFormat, frames);
    clip_ = ReadFileBytes(File("clip.avi"));
    half_ = ReadAvi(File("clip.avi")).contents.frames[20].offset;
  }
  std::vector<uint8_t> clip_;
  size_t half_ = 0;
};

TEST_F(PipedInputTest, FramesFlowAsTheyArriveAndAreThoseOfTheFile) {
  const ToolRun file = RunWith({"decode", File("clip.avi"), "-o", "-", "--quiet"});
  ASSERT_EQ(file.status, 0) << file.err;
  for (const char* format : {"y4m", "rgb24"}) {
    const ToolRun fromFile = RunWith({"decode", File("clip.avi"), "-o", "-", "--quiet", "--format", format});
    const PipedRun piped = DecodePiped(clip_, {"-o", "-", "--format", format}, half_);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(piped.out == fromFile.out) << format;
    EXPECT_EQ(piped.err, "standard output: 40 frames of 24x8 from a compressed stream on standard input, 24-bit\n");
    // Before the second half arrived, frames of the first were out (all but
    // the batch being read).
    EXPECT_GE(piped.outputAtMark, fromFile.out.size() / 4) << format;
  }
  // Dropped frames show the frame before, also at a batch's start (8 frames
  // a batch with one worker: frame 9 is in the second).
  const std::string& y4m = file.out;
  const size_t header = y4m.find('\n') + 1;
  const auto frame = [&](size_t i) { return y4m.substr(header + i * kFrameBytes, kFrameBytes); };
  EXPECT_EQ(frame(9), frame(8));
  EXPECT_EQ(frame(30), frame(29));
  EXPECT_NE(frame(10), frame(9));
}

TEST_F(PipedInputTest, DamageEndsTheFramesAndWhatNeedsAFileSaysSo) {
  // Cut inside frame 25, and a destroyed chunk id at frame 12.
  const AviFile clip = ReadAvi(File("clip.avi"));
  std::vector<uint8_t> cut(clip_.begin(), clip_.begin() + static_cast<ptrdiff_t>(clip.contents.frames[25].offset + 10));
  std::vector<uint8_t> destroyed = clip_;
  StoreLe32(destroyed.data() + clip.contents.frames[12].offset - 8, 0x01020304);
  const struct Case {
    const std::vector<uint8_t>* avi;
    size_t frames;
    std::string said;
  } cases[] = {{&cut, 25, "the stream ends inside frame 25 (truncated)"},
               {&destroyed, 12, "unreadable chunk id inside 'movi'; a pipe is read once"}};
  for (const Case& c : cases) {
    const PipedRun run = DecodePiped(*c.avi, {"-o", "-", "--format", "rgb24"});
    EXPECT_EQ(run.status, 1) << c.said;
    EXPECT_EQ(run.out.size(), c.frames * kWidth * kHeight * 3) << c.said;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("; the " + std::to_string(c.frames) + " frames before it are in standard output"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
  }
  const struct Usage {
    std::vector<std::string> options;
    std::string said;
  } usages[] = {{{"-o", File("out.avi")}, "an AVI or picture output needs IN as a file"},
                {{"-o", File("out.png"), "--frame", "3"}, "--frame N needs IN as a file"},
                {{"-o", "-", "--audio", File("s.wav")}, "--audio needs IN as a file"}};
  for (const Usage& u : usages) {
    const PipedRun run = DecodePiped(clip_, u.options);
    EXPECT_EQ(run.status, 2) << u.said;
    EXPECT_EQ(run.err.rfind("vavirave: " + u.said, 0), 0u) << run.err;
  }
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"clip.avi", "rgb.avi", "windows", "z.avi"}));
  EXPECT_EQ(DecodePiped(std::vector<uint8_t>(100, 'x'), {"-o", "-"}).err,
            "vavirave: standard input: not an AVI file (no RIFF 'AVI ' header)\n");
}

// Through a real pipe, as a user runs it.
TEST_F(PipedInputTest, CatIntoDecodeIsTheFilesStream) {
  if (!std::filesystem::exists(ToolProgram())) GTEST_SKIP() << ToolProgram() << " is not built";
  const std::string tool = "VAVIRAVE_WINDIR=" + ShellWord(File("windows")) + " " + ShellWord(ToolProgram().string());
  const ShellRun file = Shell(tool + " decode -q " + ShellWord(File("clip.avi")) + " -o -");
  const ShellRun piped = Shell("cat " + ShellWord(File("clip.avi")) + " | " + tool + " decode -q - -o - | cat");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(file.status, 0);
  EXPECT_TRUE(piped.out == file.out);
  EXPECT_EQ(piped.out.size(), file.out.find('\n') + 1 + 40 * kFrameBytes);
}

}  // namespace
