// A run of the tool's program that cannot start fails its test and gives
// no exit status, beside a run that did start and is left alone: a failed
// start once waited on any child (waitpid(-1)) and read as exit 0.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/tools/tool_program.h"
#include "tests/tools/tool_test.h"

namespace {

class ToolProcessTest : public ToolTest {};

TEST_F(ToolProcessTest, ARunThatCannotStartFailsItsTest) {
  if (!std::filesystem::exists(ToolProgram())) GTEST_SKIP() << ToolProgram() << " is not built";
  ToolProcess other({"--version"}, File("windows"), File("other-errors"));
  ASSERT_TRUE(other.Started());
  // EXPECT_NONFATAL_FAILURE's statement sees no locals.
  static std::string windows, errors;
  static bool started;
  static int status;
  windows = File("windows");
  errors = File("missing-folder/errors");  // its standard error cannot be opened
  started = true;
  status = 0;
  EXPECT_NONFATAL_FAILURE(
      {
        ToolProcess tool({"--version"}, windows, errors);
        started = tool.Started();
        status = tool.WaitAtMost(std::chrono::seconds(20));
      },
      "did not start");
  EXPECT_FALSE(started);
  EXPECT_EQ(status, ToolProcess::kNotStarted);
  EXPECT_EQ(other.WaitAtMost(std::chrono::seconds(20)), 0) << "the run that started is waited on as itself";
}

}  // namespace
