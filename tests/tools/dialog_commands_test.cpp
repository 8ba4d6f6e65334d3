// "setup", "configure" and "about" with nobody at a terminal: the dialog
// cannot be shown, the command says why and ends as Cancel, and nothing is
// written.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/tools/tool_test.h"

namespace {

class DialogCommandsTest : public ToolTest {
 protected:
  // The Windows directory's files and their bytes.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> WindowsFiles() const {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const auto& entry : std::filesystem::directory_iterator(File("windows"))) {
      files.emplace_back(entry.path().filename(), ReadFileBytes(entry.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
  }
};

constexpr int kCancelled = 3;

const struct DialogCase {
  std::vector<std::string> args;
  std::string dialog;
} kDialogs[] = {
    {{"setup"}, "Playback Setup dialog"},
    {{"setup", "--board", "absent"}, "Playback Setup dialog"},
    {{"configure"}, "Configure dialog"},
    {{"about"}, "About box"},
};

TEST_F(DialogCommandsTest, WithoutATerminalEachDialogEndsAsCancelAndWritesNothing) {
  // Settings the dialogs' OK would rewrite; the probe with the board absent
  // sets Playback 0 in memory, which must not reach the file.
  for (const bool withFile : {true, false}) {
    std::filesystem::remove(File("windows/system.ini"));
    if (withFile) WriteSystemIni("[VAVIRAVE.DRV]\r\nCompression=0\r\nPlayback=2\r\n");
    for (const DialogCase& c : kDialogs) {
      const auto before = WindowsFiles();
      const ToolRun run = RunWith(c.args);
      const std::string what = CommandText(c.args) + (withFile ? "with system.ini" : "without system.ini");
      EXPECT_EQ(run.status, kCancelled) << what << run.err;
      EXPECT_EQ(run.out, "") << what;
      EXPECT_EQ(Lines(run.err), 1u) << what << run.err;
      EXPECT_NE(run.err.find("no terminal to show the " + c.dialog), std::string::npos) << what << run.err;
      EXPECT_NE(run.err.find(File("windows/system.ini")), std::string::npos) << what << run.err;
      EXPECT_EQ(WindowsFiles(), before) << what;
    }
  }
}

TEST_F(DialogCommandsTest, BadUsageIsReported) {
  const ToolRun board = RunWith({"setup", "--board", "maybe"});
  EXPECT_EQ(board.status, 2);
  EXPECT_NE(board.err.find("--board takes present or absent"), std::string::npos) << board.err;
  const ToolRun operand = RunWith({"configure", "now"});
  EXPECT_EQ(operand.status, 2) << operand.err;
}

}  // namespace
