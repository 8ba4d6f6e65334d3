// The tool's own program, run as a separate process: built beside the test
// programs, started with a Windows directory of the test's own and its
// standard error kept in a file (ToolProcess), or run as a user runs it,
// through /bin/sh, so that pipes and redirections are real (Shell).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

inline std::filesystem::path ToolProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return self.parent_path().parent_path() / "cli" / "vavirave";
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

// The words and environment that start `vavirave args...` with a Windows
// directory of its own, as exec takes them.
class ToolCommand {
 public:
  ToolCommand(const std::vector<std::string>& args, const std::string& windowsDirectory)
      : words_{ToolProgram().string()}, variables_{"VAVIRAVE_WINDIR=" + windowsDirectory} {
    words_.insert(words_.end(), args.begin(), args.end());
    for (std::string& word : words_) argv_.push_back(word.data());
    argv_.push_back(nullptr);
    for (char** each = environ; *each != nullptr; ++each)
      if (std::string(*each).rfind("VAVIRAVE_WINDIR=", 0) != 0) variables_.emplace_back(*each);
    for (std::string& variable : variables_) envp_.push_back(variable.data());
    envp_.push_back(nullptr);
  }
  ToolCommand(const ToolCommand&) = delete;
  ToolCommand& operator=(const ToolCommand&) = delete;

  char* const* Argv() const { return argv_.data(); }
  char* const* Envp() const { return envp_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<std::string> variables_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

class ToolProcess {
 public:
  // What Wait and WaitAtMost give for a run that never started (the test
  // has failed already, saying why): no exit status is negative.
  static constexpr int kNotStarted = -2;

  // Starts `vavirave args...`; its standard output goes nowhere.
  ToolProcess(const std::vector<std::string>& args, const std::string& windowsDirectory, const std::string& errors) {
    const ToolCommand command(args, windowsDirectory);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The signals at their defaults, as from a shell's foreground: a test
    // run started in the background would otherwise hand on SIGINT ignored.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    for (int signal = 1; signal <= SIGRTMAX; ++signal)
      if (signal != SIGKILL && signal != SIGSTOP) sigaddset(&signals, signal);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int error = ::posix_spawn(&pid_, command.Argv()[0], &actions, &attributes, command.Argv(), command.Envp());
    if (error != 0) {
      pid_ = -1;
      ADD_FAILURE() << command.Argv()[0] << " did not start (standard error to " << errors
                    << "): " << std::strerror(error);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ToolProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    Wait();
  }
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // Nothing for a run that never started: kill(-1) would reach every
  // process of the user.
  void Signal(int signal) const {
    if (Started()) ::kill(pid_, signal);
  }
  // The exit status, or 1000 + the signal that ended it; kNotStarted for a
  // run that never started (waitpid(-1) would take any child's status).
  int Wait() {
    if (!Started()) return kNotStarted;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return Status(status);
  }
  // As Wait, but a run still going after `limit` is killed and gives -1:
  // a run that would block for ever fails its test instead of hanging it.
  int WaitAtMost(std::chrono::milliseconds limit) {
    if (!Started()) return kNotStarted;
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
      if (ended == pid_) {
        pid_ = -1;
        return Status(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid_, SIGKILL);
    Wait();
    return -1;
  }

 private:
  static int Status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status); }
  pid_t pid_ = -1;
};
