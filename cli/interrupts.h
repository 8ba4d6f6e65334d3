// An interrupted run leaves nothing behind: on any signal that ends a
// process from outside it (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGXFSZ, SIGXCPU, SIGALRM...; SIGKILL cannot be taken) the temporary
// files of the outputs being written are removed, one line says what was
// not written ("interrupted: OUT not written"), and the signal then ends the
// process as it would have (the shell says 130, 143, 129...). A second
// signal while that happens ends the process at once. SIGPIPE is ignored:
// a write to a closed pipe fails with an error, as any failed write does.
#pragma once

// For main, before any other thread starts: the signals are taken by a
// thread of their own, so every other thread works on undisturbed. A signal
// that was ignored when the tool started (nohup) stays ignored.
void EndRunsCleanlyOnSignals();
