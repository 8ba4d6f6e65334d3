// An interrupted run leaves nothing behind: on SIGINT, SIGTERM or SIGHUP the
// temporary files of the outputs being written are removed, one line says
// what was not written ("interrupted: OUT not written"), and the process
// ends with status 128 + the signal (130, 143, 129). A second signal while
// that happens ends the process at once.
#pragma once

// For main, before any other thread starts: the signals are taken by a
// thread of their own, so every other thread works on undisturbed. A signal
// that was ignored when the tool started (nohup) stays ignored.
void EndRunsCleanlyOnSignals();
