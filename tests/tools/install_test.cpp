// The tool installed with `cmake --install` into a prefix of the test's own:
// the installed program runs, and its manual page renders with man.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "tests/support/temp_folder.h"
#include "tests/tools/tool_program.h"

namespace {

// The command names `vavirave --help` lists: "encode", "frame encode", ...
// (the lowercase words after "  vavirave ", up to the first operand or option).
std::set<std::string> ListedCommands(const std::string& help) {
  std::set<std::string> names;
  std::istringstream lines(help);
  std::string line;
  const std::string lead = "  vavirave ";
  while (std::getline(lines, line)) {
    if (line.rfind(lead, 0) != 0) continue;
    std::istringstream words(line.substr(lead.size()));
    std::string word, name;
    while (words >> word && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
      name += (name.empty() ? "" : " ") + word;
    }
    if (!name.empty()) names.insert(name);
  }
  return names;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST(InstallTest, TheInstalledToolRunsAndItsManualPageRenders) {
  if (!HaveProgram("cmake")) GTEST_SKIP() << "no cmake";
  const std::filesystem::path build = ToolProgram().parent_path().parent_path();
  if (!std::filesystem::exists(build / "cmake_install.cmake")) GTEST_SKIP() << build << " is not a CMake build";
  test_support::TempFolder folder;
  const std::string prefix = folder.File("prefix");
  const ShellRun install =
      Shell("cmake --install " + ShellWord(build.string()) + " --prefix " + ShellWord(prefix) + " 2>&1");
  ASSERT_EQ(install.status, 0) << install.out;

  // The installed program, with a Windows directory of the test's own.
  const std::string tool = "VAVIRAVE_WINDIR=" + ShellWord(folder.File("")) + " " + ShellWord(prefix + "/bin/vavirave");
  const ShellRun version = Shell(tool + " --version");
  ASSERT_EQ(version.status, 0);
  EXPECT_EQ(
      version.out,
      Shell("VAVIRAVE_WINDIR=" + ShellWord(folder.File("")) + " " + ShellWord(ToolProgram().string()) + " -V").out);
  const ShellRun help = Shell(tool + " help decode");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: vavirave decode", 0), 0u) << help.out;

  const std::string page = prefix + "/share/man/man1/vavirave.1";
  const std::string source = ReadText(page);
  ASSERT_FALSE(source.empty()) << page << " is not installed";
  // The page states the version the tool prints.
  const std::string versionWord = version.out.substr(0, version.out.size() - 1);
  EXPECT_NE(source.find(".TH VAVIRAVE 1 \"2026\" \"" + versionWord + "\""), std::string::npos) << versionWord;
  // A section for every command the tool lists, and the standard ones.
  const std::set<std::string> commands = ListedCommands(Shell(tool + " --help").out);
  EXPECT_GE(commands.size(), 10u);
  for (const std::string& command : commands) {
    const std::string name = Upper(command);
    const std::string heading = name.find(' ') == std::string::npos ? ".SH " + name + "\n" : ".SH \"" + name + "\"\n";
    EXPECT_NE(source.find(heading), std::string::npos) << "no section for " << command;
  }
  // Every long option a command's usage names is on the page (as troff
  // writes it, "\-\-name").
  for (const std::string& command : commands) {
    const std::string usage = Shell(tool + " help " + command).out;
    for (size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
      size_t end = at + 2;
      while (end < usage.size() && (std::isalnum(static_cast<unsigned char>(usage[end])) || usage[end] == '-')) ++end;
      std::string option = usage.substr(at + 2, end - at - 2), troff = "\\-\\-";
      for (const char c : option) troff += c == '-' ? std::string("\\-") : std::string(1, c);
      if (!option.empty()) {
        EXPECT_NE(source.find(troff), std::string::npos) << command << ": --" << option;
      }
    }
  }
  for (const char* section : {".SH NAME\n", ".SH SYNOPSIS\n", ".SH \"EXIT STATUS\"\n", ".SH ENVIRONMENT\n"}) {
    EXPECT_NE(source.find(section), std::string::npos) << section;
  }

  if (!HaveProgram("man")) GTEST_SKIP() << "no man (man-db)";
  const ShellRun rendered = Shell("MANWIDTH=80 man --warnings -l " + ShellWord(page) + " 2>&1");
  EXPECT_EQ(rendered.status, 0) << rendered.out;
  EXPECT_EQ(rendered.out.find("warning"), std::string::npos) << rendered.out;
  for (const char* part : {"VAVIRAVE(1)", "EXIT STATUS", "VAVIRAVE_WINDIR", "FRAME DECODE", "XCOLORRANGE=LIMITED"}) {
    EXPECT_NE(rendered.out.find(part), std::string::npos) << part;
  }
  // `man vavirave` finds it under the prefix's manual directory.
  const ShellRun byName = Shell("MANWIDTH=80 MANPATH=" + ShellWord(prefix + "/share/man") + " man vavirave 2>&1");
  EXPECT_EQ(byName.status, 0) << byName.out;
  EXPECT_NE(byName.out.find("VAVIRAVE(1)"), std::string::npos) << byName.out;
}

}  // namespace
