// The command-line habits of GNU programs: long and short options, values
// after "=" or in the next word, "--", "-" as an operand; --fps fractions;
// the default worker count; --version and "help CMD".
#include <gtest/gtest.h>
#include <sched.h>

#include <array>
#include <sstream>

#include "cli/command_line/command_line.h"
#include "cli/encode/fps_option.h"
#include "driver/resources/vavirave_version.h"
#include "media/common/tool_error.h"
#include "tests/tools/tool_test.h"

namespace {

// Feeds tables of words and numbers to ParseCommandLine, ParseFrameRate and ThreadsOption, and
// runs the tool itself for the version and help cases, comparing values, exit status or error text
// with what each row expects. These two lists are what a command hands the parser: the long names
// that take a value and those that do not. The parsing tests leave no state behind. The affinity
// test narrows the processor mask of the running thread, so its fixture has to save the mask first
// and restore it afterwards.
constexpr std::array<std::string_view, 3> kValued = {"output", "threads", "fps"};
constexpr std::array<std::string_view, 2> kFlags = {"force", "quiet"};

// Flags are a set, so "-fq" and "-qf" compare equal whatever order the letters came in.
struct Parsed {
  std::vector<std::string> operands;
  std::map<std::string, std::string, std::less<>> options;
  std::set<std::string, std::less<>> flags;
  bool help = false;
};

TEST(CommandLineTest, EveryFormOfAnOptionMeansTheSame) {
  // In "-qfo out.avi in" the letters q and f are flags, and o, with nothing after it in its word,
  // takes the next word, which leaves "in" as the operand. In "-oout.avi" the rest of the word is
  // the value. "--output=" stores an empty value and does not count as a missing one.
  const struct Case {
    std::vector<std::string> args;
    Parsed parsed;
  } cases[] = {
      {{"in", "--output", "out.avi"}, {{"in"}, {{"output", "out.avi"}}, {}, false}},
      {{"in", "--output=out.avi"}, {{"in"}, {{"output", "out.avi"}}, {}, false}},
      {{"in", "-o", "out.avi"}, {{"in"}, {{"output", "out.avi"}}, {}, false}},
      {{"in", "-oout.avi"}, {{"in"}, {{"output", "out.avi"}}, {}, false}},
      {{"-t", "4", "in"}, {{"in"}, {{"threads", "4"}}, {}, false}},
      {{"-t4", "in"}, {{"in"}, {{"threads", "4"}}, {}, false}},
      {{"--threads=4", "in"}, {{"in"}, {{"threads", "4"}}, {}, false}},
      {{"-f", "-q", "in"}, {{"in"}, {}, {"force", "quiet"}, false}},
      {{"-fq", "in"}, {{"in"}, {}, {"force", "quiet"}, false}},
      {{"-qfo", "out.avi", "in"}, {{"in"}, {{"output", "out.avi"}}, {"force", "quiet"}, false}},
      {{"--force", "--quiet", "in"}, {{"in"}, {}, {"force", "quiet"}, false}},
      {{"-", "-o", "-"}, {{"-"}, {{"output", "-"}}, {}, false}},
      {{"--", "-o", "--force"}, {{"-o", "--force"}, {}, {}, false}},
      {{"--output=", "in"}, {{"in"}, {{"output", ""}}, {}, false}},
      {{"--fps=30000/1001", "in"}, {{"in"}, {{"fps", "30000/1001"}}, {}, false}},
      {{"-h"}, {{}, {}, {}, true}},
      {{"--help", "in"}, {{"in"}, {}, {}, true}},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args, kValued, kFlags);
    EXPECT_EQ(line.operands, c.parsed.operands) << CommandText(c.args);
    EXPECT_EQ(line.options, c.parsed.options) << CommandText(c.args);
    EXPECT_EQ(line.flags, c.parsed.flags) << CommandText(c.args);
    EXPECT_EQ(line.help, c.parsed.help) << CommandText(c.args);
  }
}

TEST(CommandLineTest, OptionsACommandLacksAreRefusedInEveryForm) {
  // A shorter list than kValued, passed with no flags at all: letters that other commands know
  // must be refused here. "-fx" is reported as -f because the first letter already fails.
  constexpr std::array<std::string_view, 1> valued = {"output"};
  const struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-t", "4"}, "unknown option -t"},  // no --threads in this command
      {{"-x"}, "unknown option -x"},
      {{"-fx"}, "unknown option -f"},
      {{"--threads=4"}, "unknown option --threads"},
      {{"-o"}, "-o needs a value"},
      {{"--output"}, "--output needs a value"},
  };
  for (const Case& c : cases) {
    try {
      ParseCommandLine(c.args, valued, {});
      // Reached when nothing was thrown; the failure is not fatal, so the remaining rows still
      // run.
      ADD_FAILURE() << CommandText(c.args) << "was taken";
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << CommandText(c.args);
    }
  }
  // "force" is a known flag here, so what is refused is the value attached to it.
  EXPECT_THROW(ParseCommandLine(std::vector<std::string>{"--force=yes"}, kValued, kFlags), UsageError);
}

TEST(CommandLineTest, FramesPerSecondAreExactFractionsInLowestTerms) {
  // "12.5" is 125/10, reduced to 25/2. "29.97" becomes 30000/1001 and not 2997/100, while "29.9"
  // has no such partner and stays 299/10. 1000 and 1/1000 are accepted, the last values before the
  // refused 1001/1 and 1/1001.
  const struct Case {
    std::string text;
    uint32_t rate, scale;
  } cases[] = {
      {"15", 15, 1},
      {"12.5", 25, 2},
      {"30000/1001", 30000, 1001},
      {"29.97", 30000, 1001},
      {"23.976", 24000, 1001},
      {"59.94", 60000, 1001},
      {"119.88", 120000, 1001},
      {"14.985", 15000, 1001},
      {"29.970", 30000, 1001},
      {"30", 30, 1},
      {"30.00", 30, 1},
      {"2.00", 2, 1},
      {"29.9", 299, 10},
      {"25.01", 2501, 100},
      {"50/2", 25, 1},
      {"1000", 1000, 1},
      {"0.001", 1, 1000},
      {"1/1000", 1, 1000},
      {"24000/1001", 24000, 1001},
  };
  for (const Case& c : cases) {
    const FrameRate rate = ParseFrameRate(c.text);
    EXPECT_EQ(rate.rate, c.rate) << c.text;
    EXPECT_EQ(rate.scale, c.scale) << c.text;
  }
  // The last fraction has a value near 1, but both its numbers are beyond 32 bits;
  // 99999999999999999999 does not fit even in 64.
  for (const char* bad : {"0", "0/5", "5/0", "1001/1", "1/1001", "29.9999", "", "/", "1/", "/2", "a/b", "-5", "1e3",
                          "30000/1001/2", "99999999999999999999/1", "5000000000/5000000001", "29."}) {
    EXPECT_THROW(ParseFrameRate(bad), UsageError) << bad;
  }
}

// The mask of the calling thread, set for one test and put back after.
class AffinityTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sched_getaffinity(0, sizeof saved_, &saved_), 0); }
  // Runs even when the test body stops at a failed ASSERT, so later tests in this process do not
  // inherit a narrowed mask.
  void TearDown() override { sched_setaffinity(0, sizeof saved_, &saved_); }
  cpu_set_t saved_;
};

TEST_F(AffinityTest, TheDefaultWorkersAreTheProcessorsThisProcessMayUse) {
  const int allowed = CPU_COUNT(&saved_);
  for (int want : {1, 2, 3}) {
    // A machine that allows a single processor checks just the first count.
    if (want > allowed) break;
    cpu_set_t set;
    CPU_ZERO(&set);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < want; ++cpu) {
      // Picks from the saved mask, since the allowed processors need not start at 0: with 2, 5 and
      // 6 allowed and two wanted, the set is 2 and 5. The current mask would not do, as the
      // previous round has narrowed it.
      if (CPU_ISSET(cpu, &saved_)) CPU_SET(cpu, &set), ++taken;
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(UsableProcessors(), static_cast<unsigned>(want));
    EXPECT_EQ(ThreadsOption(CommandLine{}), static_cast<unsigned>(want));
  }
  CommandLine given;
  // The mask still holds at most three processors, so 7 shows that a given count is not cut down
  // to them.
  given.options["threads"] = "7";
  EXPECT_EQ(ThreadsOption(given), 7u);
}

TEST(ToolVersionTest, VersionIsTheDriversVersionResource) {
  for (const char* option : {"--version", "-V"}) {
    const ToolRun run = RunWith({option});
    EXPECT_EQ(run.status, 0) << option;
    EXPECT_EQ(run.out, std::string("vavirave ") + kVaviraveVersion + "\n") << option;
    EXPECT_EQ(run.err, "") << option;
  }
}

TEST(ToolVersionTest, HelpCommandIsTheCommandsHelp) {
  // Covers a command of two words and its first word alone: "help frame decode" is held against
  // "frame decode --help".
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"info"}, {"encode"}, {"frame", "decode"}, {"frame"}}) {
    std::vector<std::string> asked = words;
    asked.push_back("--help");
    std::vector<std::string> help = {"help"};
    help.insert(help.end(), words.begin(), words.end());
    const ToolRun viaHelp = RunWith(help);
    const ToolRun viaOption = RunWith(asked);
    EXPECT_EQ(viaHelp.status, 0) << CommandText(help);
    EXPECT_EQ(viaHelp.out, viaOption.out) << CommandText(help);
    // Two empty outputs would also be equal, so the text has to be there.
    EXPECT_FALSE(viaHelp.out.empty());
  }
  const ToolRun unknown = RunWith({"help", "paint"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown command 'paint'"), std::string::npos) << unknown.err;
}

}  // namespace
