#include "cli/interrupts.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "media/common/file_io.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void EndAtOnce(int signal) { ::_exit(128 + signal); }

// `taken` holds the signals this thread takes; from now on they end the
// process at once, here, where they are no longer blocked.
[[noreturn]] void EndRun(int signal, const sigset_t& taken) {
  struct sigaction second {};
  second.sa_handler = EndAtOnce;
  sigemptyset(&second.sa_mask);
  for (const int each : kSignals)
    if (sigismember(&taken, each) == 1) ::sigaction(each, &second, nullptr);
  ::pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);

  const std::vector<std::string> abandoned = AbandonPendingOutputs();
  // A progress line may be standing on the terminal: the message goes below it.
  std::string line = ::isatty(STDERR_FILENO) == 1 ? "\nvavirave: interrupted" : "vavirave: interrupted";
  for (size_t i = 0; i < abandoned.size(); ++i) line += (i == 0 ? ": " : ", ") + abandoned[i];
  line += abandoned.empty() ? "\n" : " not written\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  ::_exit(128 + signal);
}

void TakeSignals(sigset_t set) {
  int signal = 0;
  while (::sigwait(&set, &signal) != 0) {
  }
  EndRun(signal, set);
}

}  // namespace

void EndRunsCleanlyOnSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) sigaddset(&set, signal);
  }
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  try {
    std::thread(TakeSignals, set).detach();
  } catch (const std::system_error&) {
    // No thread to take them: the signals end the run as they would anyway.
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}
