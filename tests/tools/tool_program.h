// The tool's own program, built beside the test programs, run as a user
// runs it: through /bin/sh, so that pipes and redirections are real.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

inline std::filesystem::path ToolProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return self.parent_path().parent_path() / "tools" / "vavirave";
}

inline std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A single-quoted word for /bin/sh.
inline std::string ShellWord(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct ShellRun {
  int status;  // the exit status of the command line (of its last command)
  std::string out;
};

// Runs `command` with /bin/sh; its standard output is returned, stderr goes
// where the test's goes unless the command redirects it.
inline ShellRun Shell(const std::string& command) {
  ShellRun run{-1, ""};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Whether a program is on PATH.
inline bool HaveProgram(const std::string& name) {
  return Shell("command -v " + ShellWord(name) + " >/dev/null 2>&1").status == 0;
}
