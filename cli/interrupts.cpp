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

// Every signal whose default action ends the process and that comes from
// outside it: a terminal, kill, a timer, a resource limit (SIGXFSZ under
// `ulimit -f`, SIGXCPU). Faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP,
// SIGSYS, and SIGABRT from abort) are left alone: blocked, they end the
// process all the same, only without the sanitizers' report.
sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {
           SIGHUP,
           SIGINT,
           SIGQUIT,
           SIGTERM,
           SIGUSR1,
           SIGUSR2,
           SIGALRM,
           SIGVTALRM,
           SIGPROF,
           SIGXCPU,
           SIGXFSZ,
           SIGIO,
#ifdef SIGPWR
           SIGPWR,
#endif
#ifdef SIGSTKFLT
           SIGSTKFLT,
#endif
       }) {
    sigaddset(&set, signal);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

// Ends the process as the signal's default action would, so that the
// program that started the run sees which signal ended it.
[[noreturn]] void EndBy(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // a signal whose default is not to end: not one of ours
}

void EndAtOnce(int signal) { EndBy(signal); }

// `taken` holds the signals this thread takes; from now on they end the
// process at once, here, where they are no longer blocked.
[[noreturn]] void EndRun(int signal, const sigset_t& taken) {
  struct sigaction second {};
  second.sa_handler = EndAtOnce;
  second.sa_flags = SA_NODEFER;
  sigemptyset(&second.sa_mask);
  for (int each = 1; each <= SIGRTMAX; ++each)
    if (each != signal && sigismember(&taken, each) == 1) ::sigaction(each, &second, nullptr);
  sigset_t others = taken;
  sigdelset(&others, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &others, nullptr);

  const std::vector<std::string> abandoned = AbandonPendingOutputs();
  // A progress line may be standing on the terminal: the message goes below it.
  std::string line = ::isatty(STDERR_FILENO) == 1 ? "\nvavirave: interrupted" : "vavirave: interrupted";
  for (size_t i = 0; i < abandoned.size(); ++i) line += (i == 0 ? ": " : ", ") + abandoned[i];
  line += abandoned.empty() ? "\n" : " not written\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  EndBy(signal);
}

void TakeSignals(sigset_t set) {
  int signal = 0;
  while (::sigwait(&set, &signal) != 0) {
  }
  EndRun(signal, set);
}

}  // namespace

void EndRunsCleanlyOnSignals() {
  // A write to a closed pipe fails instead, and the run ends with that
  // error, its temporary files removed as after any failure.
  ::signal(SIGPIPE, SIG_IGN);
  const sigset_t ending = EndingSignals();
  sigset_t set;
  sigemptyset(&set);
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (sigismember(&ending, signal) != 1) continue;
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
