// Settings that survive a crash in the middle of a save, and several
// processes saving at once: each in real processes, by fork().
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/hosted/hosted_system.h"
#include "platform/hosted/whole_file.h"
#include "tests/support/temp_windows_directory.h"

namespace {

// Gives each test its own temporary Windows directory. Put and Get reach system.ini directly on
// disk, while the tests save through the profile functions, so the two can be compared.
class SettingsDurabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(windowsDirectory_.Make("durability", ::testing::TempDir()));
    hosted::FailProfileWriteAt(0);
  }
  void TearDown() override {
    hosted::SetWindowsDirectory("");
    windowsDirectory_.Remove();
  }
  void Put(const std::string& bytes) const { windowsDirectory_.Write("system.ini", bytes); }
  std::string Get() const { return windowsDirectory_.Read("system.ini"); }

  test_support::TempWindowsDirectory windowsDirectory_;
};

// Set by the parent before the fork; the child works on its inherited copy. It is a global because
// the hook receives nothing but the step.
ReplaceStep dieAt;
void DieAtStep(ReplaceStep step) {
  // _exit runs no destructors or exit handlers and flushes no streams, which comes close to a
  // crash. Status 0 means the step was reached, since InChild ends with 1 when the work returns
  // normally.
  if (step == dieAt) ::_exit(0);
}

// Runs `work` in a child process; its exit status (-1 when it did not exit).
template <typename Work>
int InChild(Work work) {
  const pid_t child = ::fork();
  if (child == 0) {
    work();
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SettingsDurabilityTest, AProcessDyingMidSaveLeavesTheOldFileOrTheNewOneWhole) {
  const std::string before = "; kept\r\n[boot]\r\nshell=progman.exe\r\n[VAVIRAVE.DRV]\r\nCompression=2\r\n";
  const std::string after = "; kept\r\n[boot]\r\nshell=progman.exe\r\n[VAVIRAVE.DRV]\r\nCompression=0\r\n";
  const struct {
    const char* name;
    ReplaceStep step;
    const std::string& expected;
  } cases[] = {
      {"after the temporary file is written", ReplaceStep::kTemporaryWritten, before},
      {"after the rename", ReplaceStep::kRenamed, after},
  };
  for (const auto& c : cases) {
    Put(before);
    dieAt = c.step;
    const int status = InChild([] {
      // Installed in the child only, so the parent's own save further down runs to its end.
      SetReplaceStepHook(DieAtStep);
      WritePrivateProfileString("VAVIRAVE.DRV", "Compression", "0", "system.ini");
    });
    ASSERT_EQ(status, 0) << c.name << ": the child did not reach the step";
    EXPECT_EQ(Get(), c.expected) << c.name;
    // The next save after the crash succeeds and keeps the other lines.
    ASSERT_TRUE(WritePrivateProfileString("VAVIRAVE.DRV", "Playback", "1", "system.ini")) << c.name;
    // [VAVIRAVE.DRV] is the last section, so its new key lands at the very end of the file.
    EXPECT_EQ(Get(), c.expected + "Playback=1\r\n") << c.name;
  }
}

TEST_F(SettingsDurabilityTest, ProcessesSavingAtOnceLoseNoneOfEachOthersKeys) {
  constexpr int kProcesses = 4;
  constexpr int kKeysEach = 25;
  Put("[other]\r\nkept=yes\r\n");
  // The pipe is a starting gate: read returns 0 only once every write end is closed. Each child
  // therefore closes its inherited copy first, or it would wait for itself forever; the parent
  // closes the last one after all forks.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  pid_t children[kProcesses];
  for (int p = 0; p < kProcesses; ++p) {
    children[p] = ::fork();
    if (children[p] == 0) {
      char go;
      ::close(start[1]);
      if (::read(start[0], &go, 1) != 0) ::_exit(2);  // all start when the pipe closes
      bool saved = true;
      for (int k = 0; k < kKeysEach; ++k) {
        const std::string key = "key" + std::to_string(p) + "_" + std::to_string(k);
        // The save stands to the left of &&, so later keys are still written after one has failed.
        saved = WritePrivateProfileString("shared", key.c_str(), std::to_string(p * 100 + k).c_str(), "system.ini") &&
                saved;
      }
      ::_exit(saved ? 0 : 1);
    }
  }
  ::close(start[0]);
  ::close(start[1]);
  for (const pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
  }
  int missing = 0;
  for (int p = 0; p < kProcesses; ++p)
    for (int k = 0; k < kKeysEach; ++k) {
      const std::string key = "key" + std::to_string(p) + "_" + std::to_string(k);
      // Adds 1 for each wrong value. The written values run from 0 to 324, so the default 9999
      // can't be mistaken for one.
      missing += GetPrivateProfileInt("shared", key.c_str(), 9999, "system.ini") != static_cast<UINT>(p * 100 + k);
    }
  EXPECT_EQ(missing, 0) << "keys lost between processes";
  // The section written before the forks must outlast all 100 competing saves.
  char kept[8];
  GetPrivateProfileString("other", "kept", "", kept, sizeof kept, "system.ini");
  EXPECT_STREQ(kept, "yes");
}

}  // namespace
