// "vavirave configure" worked by a person at a real terminal: the tool runs
// in a tmux pane of 80 x 25, keys are sent to it and the pane is read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/tools/tool_program.h"

namespace {

// Long enough for a loaded machine under a sanitiser; a condition that holds
// ends the wait at once.
template <typename Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 400; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// No such process, or only its exit status left for its parent to collect.
bool ProcessGone(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t name = line.rfind(')');
  return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'Z';
}

// A tmux server of the case's own, its socket in the case's folder, so that
// no two cases, tests or runs ever reach one server (and nobody's sessions
// are touched).
class TmuxServer {
 public:
  explicit TmuxServer(std::string socket) : socket_(std::move(socket)) {}
  ~TmuxServer() { Stop(); }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  int Run(const std::string& arguments) const {
    return std::system(("tmux -S '" + socket_ + "' " + arguments + " >/dev/null 2>&1").c_str());
  }
  std::string Output(const std::string& arguments) const {
    std::string text;
    FILE* pipe = ::popen(("tmux -S '" + socket_ + "' " + arguments + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    ::pclose(pipe);
    return text;
  }
  std::string Pane() const { return Output("capture-pane -p -t tool"); }

 private:
  // kill-server returns before the server has exited: wait until it has, so
  // that nothing of this case (its server, the tool in its pane) lives on.
  void Stop() const {
    const int server = std::atoi(Output("display-message -p '#{pid}'").c_str());
    Run("kill-server");
    if (server > 0 && !WaitFor([&] { return ProcessGone(server); }))
      ADD_FAILURE() << "the tmux server " << server << " did not exit";
  }

  std::string socket_;
};

// One run of "vavirave configure" in an 80 x 25 pane of a tmux server of
// its own, with a folder of its own (removed after the server has gone).
class ConfigureInPane {
 public:
  // Starts the tool with `windows` as its Windows directory and its errors
  // in the folder's "errors"; false when tmux would not start it.
  bool Start(const std::string& windows) {
    // A script, so that no shell between here and the pane expands its words.
    const std::string script = folder.File("run.sh");
    std::ofstream(script) << "VAVIRAVE_WINDIR='" << windows << "' '" << ToolProgram().string() << "' configure 2>'"
                          << folder.File("errors") << "'\necho $? > '" << folder.File("status") << "'\nsleep 10\n";
    return tmux.Run("new-session -d -s tool -x 80 -y 25 sh '" + script + "'") == 0;
  }
  // Whether the pane comes to show every one of the texts.
  bool Shows(const std::vector<std::string>& texts) const {
    return WaitFor([&] {
      const std::string pane = tmux.Pane();
      return std::all_of(texts.begin(), texts.end(),
                         [&](const std::string& text) { return pane.find(text) != std::string::npos; });
    });
  }
  bool Send(const std::vector<std::string>& keys) const {
    return std::all_of(keys.begin(), keys.end(),
                       [&](const std::string& key) { return tmux.Run("send-keys -t tool " + key) == 0; });
  }
  // The tool's exit status; -1 when it does not end.
  int Status() const {
    const std::string file = folder.File("status");
    if (!WaitFor([&] { return !ReadText(file).empty(); })) return -1;
    return std::atoi(ReadText(file).c_str());
  }
  std::string Pane() const { return tmux.Pane(); }

  test_support::TempFolder folder;

 private:
  TmuxServer tmux{folder.File("tmux")};
};

bool TmuxAndToolAreThere(std::string& why) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0) return why = "tmux is not installed", false;
  if (!std::filesystem::exists(ToolProgram())) return why = ToolProgram().string() + " is not built", false;
  return true;
}

const std::vector<std::string> kDialogShown = {"Configure", "(•) YUV Compressed", "YUV Packed", "[ Cancel ]"};

// The cursor keys choose the variant they reach, as in Windows: what Enter
// stores is always the one shown with (•).
TEST(ConfigureInTmuxTest, TheVariantShownChosenIsTheOneOkStoresAndCancelStoresNothing) {
  std::string why;
  if (!TmuxAndToolAreThere(why)) GTEST_SKIP() << why;
  const std::string original = "[VAVIRAVE.DRV]\nCompression=2\n";
  const auto stored = [](int variant) {
    return "[VAVIRAVE.DRV]\nCompression=" + std::to_string(variant) + "\nPlayback=1\n";
  };
  // The focus starts on OK; Cancel and the three variants follow it.
  const struct Case {
    const char* what;
    std::vector<std::string> keys;  // after the dialog is shown
    const char* chosen;
    std::string ending;
    int status;
    std::string settings;
  } cases[] = {
      {"a letter", {"p"}, "(•) YUV Packed", "Enter", 0, stored(1)},
      {"down to Truncated", {"Down", "Down"}, "(•) YUV Truncated", "Enter", 0, stored(0)},
      {"down to Packed", {"Down", "Down", "Down"}, "(•) YUV Packed", "Enter", 0, stored(1)},
      {"down from Packed to Compressed", {"p", "Down"}, "(•) YUV Compressed", "Enter", 0, stored(2)},
      {"up from Packed to Truncated", {"p", "Up"}, "(•) YUV Truncated", "Enter", 0, stored(0)},
      {"Escape", {"p"}, "(•) YUV Packed", "Escape", 3, original},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigureInPane pane;
    const std::string windows = pane.folder.File("windows");
    std::filesystem::create_directory(windows);
    std::ofstream(windows + "/system.ini", std::ios::binary) << original;
    ASSERT_TRUE(pane.Start(windows));
    ASSERT_TRUE(pane.Shows(kDialogShown)) << "the dialog did not appear:\n" << pane.Pane();
    ASSERT_TRUE(pane.Send(c.keys));
    ASSERT_TRUE(pane.Shows({c.chosen})) << pane.Pane();
    ASSERT_TRUE(pane.Send({c.ending}));
    EXPECT_EQ(pane.Status(), c.status) << pane.Pane();
    EXPECT_EQ(ReadText(windows + "/system.ini"), c.settings);
  }
}

// A Windows directory that cannot be made (its parent is a file): OK is
// reported as not stored, with exit status 1, and nothing is written.
TEST(ConfigureInTmuxTest, OkWithAnUnwritableWindowsDirectoryIsReported) {
  std::string why;
  if (!TmuxAndToolAreThere(why)) GTEST_SKIP() << why;
  ConfigureInPane pane;
  const std::string blocker = pane.folder.File("plain-file");
  std::ofstream(blocker) << "not a folder\n";
  const std::string windows = blocker + "/windows";
  ASSERT_TRUE(pane.Start(windows));
  ASSERT_TRUE(pane.Shows(kDialogShown)) << pane.Pane();
  ASSERT_TRUE(pane.Send({"p", "Enter"}));
  EXPECT_EQ(pane.Status(), 1) << pane.Pane();
  const std::string errors = ReadText(pane.folder.File("errors"));
  EXPECT_NE(errors.find("the settings cannot be written"), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists(windows));
}

// OK that cannot store the choice says why, exits with status 1 and leaves
// the file as it was: a read-only system.ini (as the system's read-only
// attribute, for every user), a folder in its place, and a file of exactly
// 1 MiB that the new Playback line would take past the limit (every later
// run would then pass the file over, both choices with it).
TEST(ConfigureInTmuxTest, OkThatCannotStoreTheChoiceSaysWhyAndChangesNothing) {
  std::string why;
  if (!TmuxAndToolAreThere(why)) GTEST_SKIP() << why;
  const std::string original = "[VAVIRAVE.DRV]\nCompression=2\n";
  const std::string head = "[VAVIRAVE.DRV]\nCompression=1\n[padding]\nx=";
  const std::string full = head + std::string((size_t{1} << 20) - head.size() - 1, 'y') + "\n";
  enum class Kind { kReadOnly, kFolder, kFull };
  const struct Case {
    const char* what;
    Kind kind;
    const char* reason;
  } cases[] = {
      {"read-only file", Kind::kReadOnly, "is read-only"},
      {"folder", Kind::kFolder, "is a folder, not a regular file"},
      {"file at the size limit", Kind::kFull,
       "would hold 1048587 bytes, more than the 1048576 a settings file may; nothing was changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigureInPane pane;
    const std::string windows = pane.folder.File("windows");
    const std::string ini = windows + "/system.ini";
    const std::string before = c.kind == Kind::kFull ? full : original;
    std::filesystem::create_directory(windows);
    if (c.kind == Kind::kFolder) {
      std::filesystem::create_directory(ini);
    } else {
      std::ofstream(ini, std::ios::binary) << before;
    }
    if (c.kind == Kind::kReadOnly) {
      std::filesystem::permissions(ini, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                            std::filesystem::perms::others_read);
    }
    ASSERT_TRUE(pane.Start(windows));
    // The full file already holds Packed: only the Playback line is new.
    const std::vector<std::string> shown =
        c.kind == Kind::kFull ? std::vector<std::string>{"Configure", "(•) YUV Packed", "[ Cancel ]"} : kDialogShown;
    ASSERT_TRUE(pane.Shows(shown)) << pane.Pane();
    ASSERT_TRUE(pane.Send({"p", "Enter"}));
    EXPECT_EQ(pane.Status(), 1) << pane.Pane();
    const std::string errors = ReadText(pane.folder.File("errors"));
    EXPECT_NE(errors.find("the settings cannot be written (" + ini + " " + c.reason + ")"), std::string::npos)
        << errors;
    // A folder is named once more, before the dialog: the driver runs on its defaults.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), c.kind == Kind::kFolder ? 2 : 1) << errors;
    if (c.kind == Kind::kFolder) {
      EXPECT_TRUE(std::filesystem::is_directory(ini));
    } else {
      EXPECT_EQ(ReadText(ini), before);
    }
  }
}

}  // namespace
