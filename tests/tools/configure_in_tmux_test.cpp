// "vavirave configure" worked by a person at a real terminal: the tool runs
// in a tmux pane of 80 x 25, keys are sent to it and the pane is read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "temp_folder.h"
#include "tool_program.h"

namespace {

// A tmux server of the test's own, so that nobody's sessions are touched.
class TmuxServer {
 public:
  TmuxServer() : socket_("vavirave-test-" + std::to_string(::getpid())) {}
  ~TmuxServer() { Run("kill-server"); }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  int Run(const std::string& arguments) const {
    return std::system(("tmux -L " + socket_ + " " + arguments + " >/dev/null 2>&1").c_str());
  }
  std::string Pane() const {
    std::string text;
    FILE* pipe = ::popen(("tmux -L " + socket_ + " capture-pane -p -t tool 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    ::pclose(pipe);
    return text;
  }

 private:
  std::string socket_;
};

template <typename Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 100; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

TEST(ConfigureInTmuxTest, ChoosingAVariantAndOkStoresItAndCancelStoresNothing) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const std::filesystem::path program = ToolProgram();
  if (!std::filesystem::exists(program)) GTEST_SKIP() << program << " is not built";

  const std::string original = "[VAVIRAVE.DRV]\nCompression=2\n";
  const struct Case {
    std::vector<std::string> keys;  // after the dialog is shown
    int status;
    std::string settings;
  } cases[] = {
      {{"p", "Enter"}, 0, "[VAVIRAVE.DRV]\nCompression=1\nPlayback=1\n"},
      {{"p", "Escape"}, 3, original},
  };
  for (const Case& c : cases) {
    const std::string what = c.keys.back();
    TempFolder folder;
    const std::string windows = folder.File("windows");
    std::filesystem::create_directory(windows);
    std::ofstream(windows + "/system.ini", std::ios::binary) << original;
    const std::string status = folder.File("status");

    const TmuxServer tmux;
    // A script, so that no shell between here and the pane expands its words.
    const std::string script = folder.File("run.sh");
    std::ofstream(script) << "VAVIRAVE_WINDIR='" << windows << "' '" << program.string() << "' configure\n"
                          << "echo $? > '" << status << "'\nsleep 10\n";
    ASSERT_EQ(tmux.Run("new-session -d -s tool -x 80 -y 25 sh '" + script + "'"), 0) << what;
    ASSERT_TRUE(WaitFor([&] { return tmux.Pane().find("YUV Packed") != std::string::npos; }))
        << what << ": the dialog did not appear:\n"
        << tmux.Pane();
    const std::string shown = tmux.Pane();
    EXPECT_NE(shown.find("Configure"), std::string::npos) << shown;
    EXPECT_NE(shown.find("(•) YUV Compressed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[ Cancel ]"), std::string::npos) << shown;
    for (const std::string& key : c.keys) ASSERT_EQ(tmux.Run("send-keys -t tool " + key), 0) << key;

    ASSERT_TRUE(WaitFor([&] { return !ReadText(status).empty(); })) << what << ": the tool did not end:\n"
                                                                    << tmux.Pane();
    EXPECT_EQ(std::atoi(ReadText(status).c_str()), c.status) << what << "\n" << tmux.Pane();
    EXPECT_EQ(ReadText(windows + "/system.ini"), c.settings) << what;
  }
}

// A Windows directory that cannot be made (its parent is a file): OK is
// reported as not stored, with exit status 1, and nothing is written.
TEST(ConfigureInTmuxTest, OkWithAnUnwritableWindowsDirectoryIsReported) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const std::filesystem::path program = ToolProgram();
  if (!std::filesystem::exists(program)) GTEST_SKIP() << program << " is not built";
  TempFolder folder;
  const std::string blocker = folder.File("plain-file");
  std::ofstream(blocker) << "not a folder\n";
  const std::string windows = blocker + "/windows";
  const std::string status = folder.File("status");
  const std::string errors = folder.File("errors");
  const TmuxServer tmux;
  const std::string script = folder.File("run.sh");
  std::ofstream(script) << "VAVIRAVE_WINDIR='" << windows << "' '" << program.string() << "' configure 2>'"
                        << errors << "'\necho $? > '" << status << "'\nsleep 10\n";
  ASSERT_EQ(tmux.Run("new-session -d -s tool -x 80 -y 25 sh '" + script + "'"), 0);
  ASSERT_TRUE(WaitFor([&] { return tmux.Pane().find("YUV Packed") != std::string::npos; })) << tmux.Pane();
  for (const char* key : {"p", "Enter"}) ASSERT_EQ(tmux.Run(std::string("send-keys -t tool ") + key), 0);
  ASSERT_TRUE(WaitFor([&] { return !ReadText(status).empty(); })) << tmux.Pane();
  EXPECT_EQ(std::atoi(ReadText(status).c_str()), 1);
  EXPECT_NE(ReadText(errors).find("the settings cannot be written"), std::string::npos) << ReadText(errors);
  EXPECT_FALSE(std::filesystem::exists(windows));
}

}  // namespace
