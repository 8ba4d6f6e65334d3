// The tool's own program in a child process with a cap on its memory, and
// its peak resident memory measured: a file that makes the tool take more
// than it should fails the run instead of the machine. The address space is
// capped, except under the sanitizers, which reserve terabytes of it; there
// the peak is what tells. A child's peak starts at the resident memory it
// shared with this process at the fork, so that is given beside it.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/tool_program.h"

#if defined(__SANITIZE_ADDRESS__)
#define VAVIRAVE_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VAVIRAVE_TEST_SANITIZED 1
#endif
#endif

struct BoundedRun {
  int status;  // the exit status, or 1000 + the signal that ended the run
  std::string err;
  uint64_t peakBytes;       // the most resident memory the run had
  uint64_t inheritedBytes;  // this process's resident memory at the fork
};

// The resident memory of this process, from /proc/self/statm.
inline uint64_t ResidentBytes() {
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128] = {};
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return 0;
  unsigned long long size = 0, resident = 0;
  if (std::sscanf(text, "%llu %llu", &size, &resident) != 2) return 0;
  return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Whether the run's own peak stayed under `most`. When this process was
// larger than that at the fork, a peak no higher than what the child
// inherited says nothing of the tool, and is taken as within.
inline bool PeakWithin(const BoundedRun& run, uint64_t most) {
  constexpr uint64_t kNoise = uint64_t{1} << 20;
  return run.peakBytes < most || (run.inheritedBytes >= most && run.peakBytes <= run.inheritedBytes + kNoise);
}

// `vavirave args...` with the Windows directory given, standard input from
// `input` ("/dev/null" for none) and standard error kept in `errors`.
inline BoundedRun RunBounded(const std::vector<std::string>& args, const std::string& windowsDirectory,
                             const std::string& input, const std::string& errors, uint64_t limitBytes) {
  // Everything the child needs is made before the fork.
  const ToolCommand command(args, windowsDirectory);
  const int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  BoundedRun run{-1, "", 0, 0};
  if (in < 0 || out < 0 || err < 0) return run;
  run.inheritedBytes = ResidentBytes();
  const pid_t pid = ::fork();
  if (pid == 0) {
#ifndef VAVIRAVE_TEST_SANITIZED
    const rlimit cap{limitBytes, limitBytes};
    ::setrlimit(RLIMIT_AS, &cap);
#else
    (void)limitBytes;
#endif
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execve(command.Argv()[0], command.Argv(), command.Envp());
    ::_exit(127);
  }
  ::close(in);
  ::close(out);
  ::close(err);
  if (pid < 0) return run;
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  run.err = ReadText(errors);
  run.peakBytes = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
  return run;
}
