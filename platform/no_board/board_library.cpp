// The overlay board's driver library where neither the card nor its library
// exists (on Win32, and on the hosted system without the simulated PC):
// opening the board fails, so the driver behaves as on a machine without it.
#include "platform/platform.h"

namespace {
constexpr WORD kNoBoard = 1;
}

WORD BoardDriverCall(DWORD, WORD, void*) { return kNoBoard; }
