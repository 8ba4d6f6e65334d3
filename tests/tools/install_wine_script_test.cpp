// win32/install-wine.sh against a prefix of the test's own, with stand-ins
// for wine and wineserver on PATH that log their calls: the script's help,
// its refusal when the DLLs are not beside it, and what it installs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_folder.h"
#include "tests/tools/tool_program.h"

namespace {

// Found from the path this source was compiled under, so the tests need the source tree to be
// there when they run.
const std::filesystem::path kScript = std::filesystem::path(__FILE__).parent_path() / "../../win32/install-wine.sh";

class InstallWineScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(File("bin"));
    for (const char* program : {"wine", "wineserver"}) {
      // Each call appends one line, such as "wine reg ...", and the first call creates the log, so
      // a missing "calls" file means that neither program was run.
      std::ofstream(File(std::string("bin/") + program))
          << "#!/bin/sh\necho " << program << " \"$@\" >> " << ShellWord(File("calls")) << "\n";
      std::filesystem::permissions(File(std::string("bin/") + program), std::filesystem::perms::owner_all);
    }
    // The package as `make win32` lays it out, without its DLLs yet.
    std::filesystem::create_directories(File("package"));
    std::filesystem::copy_file(kScript, File("package/install-wine.sh"));
  }
  std::string File(const std::string& name) const { return folder_.File(name); }
  void MakePrefix(bool wow64) {
    std::filesystem::create_directories(File("prefix/drive_c/windows/system32"));
    if (wow64) std::filesystem::create_directories(File("prefix/drive_c/windows/syswow64"));
  }
  // The content is the DLL's own name, which later shows which of the two was copied to a given
  // place.
  void PutDll(const std::string& name) { std::ofstream(File("package/" + name)) << name; }
  // The arguments reach the shell unquoted: "a b c" becomes three operands and "" none. Error
  // output is merged into `out`.
  ShellRun Script(const std::string& arguments) const {
    return Shell("PATH=" + ShellWord(File("bin")) + ":$PATH WINEPREFIX=" + ShellWord(File("prefix")) + " sh " +
                 ShellWord(File("package/install-wine.sh")) + " " + arguments + " 2>&1");
  }

  test_support::TempFolder folder_;
};

// No prefix is made here: help and usage errors (status 2) have to come before the check for one,
// which ends with status 1.
TEST_F(InstallWineScriptTest, HelpSaysHowAndBadUsageIsRefused) {
  const ShellRun help = Script("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: install-wine.sh [--remove] [64-BIT-DLL [32-BIT-DLL]]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("WINEPREFIX"), std::string::npos);
  EXPECT_NE(help.out.find("beside this script"), std::string::npos);
  EXPECT_EQ(Script("--colour").status, 2);
  EXPECT_EQ(Script("a b c").status, 2);
  EXPECT_FALSE(std::filesystem::exists(File("calls")));
}

TEST_F(InstallWineScriptTest, MissingDllsBesideTheScriptInstallNothing) {
  // With both absent the 64-bit DLL is the one named, and the last row shows that the 32-bit one
  // is required even where the prefix has no syswow64.
  const struct Case {
    bool wow64;
    std::vector<std::string> present;
    std::string missing;
  } cases[] = {
      {true, {}, "vavirave64.dll"},
      {true, {"vavirave64.dll"}, "vavirave32.dll"},
      {true, {"vavirave32.dll"}, "vavirave64.dll"},
      {false, {"vavirave64.dll"}, "vavirave32.dll"},
  };
  for (const Case& c : cases) {
    // The cases share one folder. A vavirave64.dll left from the second row would complete the
    // pair in the third, and the script would install.
    std::filesystem::remove_all(File("prefix"));
    for (const char* dll : {"vavirave64.dll", "vavirave32.dll"}) {
      std::filesystem::remove(File(std::string("package/") + dll));
    }
    MakePrefix(c.wow64);
    for (const std::string& dll : c.present) PutDll(dll);
    const ShellRun run = Script("");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out, "install-wine.sh: " + File("package/" + c.missing) +
                           ": no such file; the DLLs must be beside the script or named on the command line; "
                           "nothing installed\n");
    EXPECT_FALSE(std::filesystem::exists(File("calls"))) << "wine was run";
    EXPECT_FALSE(std::filesystem::exists(File("prefix/drive_c/windows/system32/vavirave.dll")));
  }
  // The last row left vavirave32.dll missing too, yet the absent prefix must still be reported.
  std::filesystem::remove_all(File("prefix"));
  const ShellRun noPrefix = Script("");
  EXPECT_EQ(noPrefix.status, 1);
  EXPECT_NE(noPrefix.out.find("no Wine prefix at " + File("prefix")), std::string::npos) << noPrefix.out;
}

TEST_F(InstallWineScriptTest, TheDllsBesideTheScriptAreInstalledAndRegisteredInBothViews) {
  MakePrefix(true);
  PutDll("vavirave64.dll");
  PutDll("vavirave32.dll");
  const ShellRun run = Script("");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "install-wine.sh: vavirave.dll installed in " + File("prefix") + " as vidc.zyuv\n");
  // Windows keeps 64-bit DLLs in system32 and 32-bit ones in syswow64; both get the same file
  // name, so one registry value fits either view.
  EXPECT_EQ(ReadText(File("prefix/drive_c/windows/system32/vavirave.dll")), "vavirave64.dll");
  EXPECT_EQ(ReadText(File("prefix/drive_c/windows/syswow64/vavirave.dll")), "vavirave32.dll");
  const std::string calls = ReadText(File("calls"));
  for (const char* view : {"/reg:64", "/reg:32"}) {
    EXPECT_NE(calls.find("/v vidc.zyuv /t REG_SZ /d vavirave.dll /f " + std::string(view)), std::string::npos) << calls;
  }
  // Runs on the prefix just installed into; the log still holds the installation's calls, hence
  // the search for the delete alone.
  const ShellRun removed = Script("--remove");
  ASSERT_EQ(removed.status, 0) << removed.out;
  EXPECT_FALSE(std::filesystem::exists(File("prefix/drive_c/windows/system32/vavirave.dll")));
  EXPECT_FALSE(std::filesystem::exists(File("prefix/drive_c/windows/syswow64/vavirave.dll")));
  EXPECT_NE(ReadText(File("calls")).find("reg delete"), std::string::npos);
}

}  // namespace
