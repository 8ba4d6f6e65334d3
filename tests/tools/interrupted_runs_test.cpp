// The tool's output against other processes: a run interrupted by a signal
// after its first frames are written leaves nothing, and two runs racing
// for one new output name never replace each other's file. Each runs the
// tool's program as a separate process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "media/image/png_file.h"
#include "tests/tools/tool_program.h"
#include "tests/tools/tool_test.h"

namespace {

// The largest temporary file in `folder`: the output being written.
uintmax_t PartialBytes(const std::string& folder) {
  uintmax_t largest = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().filename().string().find(".partial-") == std::string::npos) continue;
    largest = std::max(largest, entry.file_size(error));
  }
  return largest;
}

template <typename Condition>
bool WaitFor(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

constexpr uint16_t kWidth = 1024;
constexpr uint16_t kHeight = 768;

// Inputs in a folder of their own, outputs in "work/": the runs' commands.
class InterruptedRunsTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (!std::filesystem::exists(ToolProgram())) GTEST_SKIP() << ToolProgram() << " is not built";
    std::filesystem::create_directory(File("inputs"));
    std::filesystem::create_directory(File("work"));
  }

  // `frames` pictures for encode, one PNG file under many names: the run is
  // long (a PNG is slow to read) and its input small.
  std::vector<std::string> Encode(size_t frames) {
    const std::string first = File("inputs/picture0.png");
    WriteFileAtomically(first, SerializePng(MakeTestPicture(kWidth, kHeight)));
    for (size_t i = 1; i < frames; ++i)
      std::filesystem::create_hard_link(first, File("inputs/picture" + std::to_string(i) + ".png"));
    return {"encode", File("inputs/picture%d.png"), "-o", File("work/out.avi"), "--threads", "2", "--quiet"};
  }

  // A zyuv file of one frame and then `frames` - 1 dropped ones, each
  // decoded to the whole picture again: a long run from a small input.
  std::vector<std::string> Decode(size_t frames) {
    WriteFileAtomically(File("inputs/picture.png"), SerializePng(MakeTestPicture(kWidth, kHeight)));
    const ToolRun encoded = RunWith({"encode", File("inputs/picture.png"), "-o", File("inputs/one.avi"), "--quiet"});
    EXPECT_EQ(encoded.status, 0) << encoded.err;
    const AviFile one = ReadAvi(File("inputs/one.avi"));
    std::vector<std::vector<uint8_t>> chunks(frames);
    chunks[0] = one.frames.at(0);
    WriteAvi(File("inputs/long.avi"), one.contents.videoFormat, chunks);
    return {"decode", File("inputs/long.avi"), "-o", File("work/out.avi"), "--threads", "2", "--quiet"};
  }
};

// Every signal that ends a process from outside it, the terminal's, kill's,
// the timers' and the limits': the run removes its temporary file, says
// so, and ends by that signal, as the program that started it expects.
TEST_F(InterruptedRunsTest, ASignalAfterTheFirstFramesLeavesNothingAndSaysSo) {
  // The core that SIGQUIT, SIGXCPU and SIGXFSZ leave is not wanted here.
  rlimit core{};
  ::getrlimit(RLIMIT_CORE, &core);
  core.rlim_cur = 0;
  ::setrlimit(RLIMIT_CORE, &core);
  const int signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM,  SIGVTALRM,
                         SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMAX};
  const std::vector<std::string> commands[] = {Encode(400), Decode(400)};
  for (const std::vector<std::string>& args : commands) {
    for (const int signal : signals) {
      const std::string what = args[0] + " with signal " + std::to_string(signal);
      const std::string errors = File("errors");
      ToolProcess tool(args, File("windows"), errors);
      ASSERT_TRUE(tool.Started()) << what;
      // Past the first write of frames (the writer holds up to 1 MB).
      ASSERT_TRUE(WaitFor([&] { return PartialBytes(File("work")) > (2u << 20); })) << what << ": " << ReadText(errors);
      tool.Signal(signal);
      EXPECT_EQ(tool.Wait(), 1000 + signal) << what << ": " << ReadText(errors);
      EXPECT_EQ(ReadText(errors), "vavirave: interrupted: " + File("work/out.avi") + " not written\n") << what;
      EXPECT_EQ(Names(File("work")), std::vector<std::string>{}) << what;
    }
  }
}

// A file size limit (`ulimit -f`) reached while writing: the limit's own
// signal, or the write's failure where the signal does not reach the
// process, and nothing left either way.
TEST_F(InterruptedRunsTest, AFileSizeLimitLeavesNothing) {
  std::ostringstream command;
  command << "ulimit -c 0; ulimit -f 4096; VAVIRAVE_WINDIR=" << ShellWord(File("windows")) << " "
          << ShellWord(ToolProgram().string());
  for (const std::string& arg : Encode(400)) command << " " << ShellWord(arg);
  command << " 2>" << ShellWord(File("errors")) << "; echo $?";
  const ShellRun run = Shell(command.str());
  const std::string errors = ReadText(File("errors"));
  if (run.out == std::to_string(128 + SIGXFSZ) + "\n") {
    EXPECT_EQ(errors, "vavirave: interrupted: " + File("work/out.avi") + " not written\n");
  } else {
    EXPECT_EQ(run.out, "1\n") << errors;
    EXPECT_NE(errors.find("File too large"), std::string::npos) << errors;
  }
  EXPECT_EQ(Names(File("work")), std::vector<std::string>{});
}

// Two runs without --force to one new name: one writes it, the other says
// that it lost and leaves the winner's file alone.
TEST_F(InterruptedRunsTest, OfTwoRunsToOneNewOutputOnlyOneWritesIt) {
  const std::vector<std::string> args = Encode(12);
  for (const bool force : {false, true}) {
    std::filesystem::remove(File("work/out.avi"));
    std::vector<std::string> both = args;
    if (force) both.push_back("--force");
    ToolProcess first(both, File("windows"), File("first-errors"));
    ASSERT_TRUE(WaitFor([&] { return PartialBytes(File("work")) > 0; }));
    ToolProcess second(both, File("windows"), File("second-errors"));
    ASSERT_TRUE(WaitFor([&] { return Names(File("work")).size() == 2; })) << "both are writing";
    const int statuses[] = {first.Wait(), second.Wait()};
    const std::string errors[] = {ReadText(File("first-errors")), ReadText(File("second-errors"))};
    const std::string what = force ? "with --force" : "without --force";
    if (force) {
      EXPECT_EQ(statuses[0], 0) << errors[0];
      EXPECT_EQ(statuses[1], 0) << errors[1];
    } else {
      EXPECT_EQ((statuses[0] == 0) + (statuses[1] == 0), 1) << errors[0] << errors[1];
      const std::string& lost = statuses[0] == 0 ? errors[1] : errors[0];
      EXPECT_EQ(lost, "vavirave: " + File("work/out.avi") +
                          ": was made by another program while this run was writing it; it is left as it is and "
                          "nothing was written (--force replaces it)\n");
    }
    EXPECT_EQ(Names(File("work")), std::vector<std::string>{"out.avi"}) << what;
    EXPECT_EQ(ReadAvi(File("work/out.avi")).frames.size(), 12u) << what << ": the file is whole";
  }
}

// A file another program makes at the output's name during the run stays.
TEST_F(InterruptedRunsTest, AFileMadeAtTheOutputsNameDuringTheRunIsKept) {
  ToolProcess tool(Encode(12), File("windows"), File("errors"));
  ASSERT_TRUE(WaitFor([&] { return PartialBytes(File("work")) > 0; }));
  std::ofstream(File("work/out.avi")) << "someone else's\n";
  EXPECT_EQ(tool.Wait(), 1) << ReadText(File("errors"));
  EXPECT_NE(ReadText(File("errors")).find("was made by another program while this run was writing it"),
            std::string::npos)
      << ReadText(File("errors"));
  EXPECT_EQ(ReadText(File("work/out.avi")), "someone else's\n");
  EXPECT_EQ(Names(File("work")), std::vector<std::string>{"out.avi"});
}

}  // namespace
