// The overlay board's driver library on Win32, where neither the card nor
// its library exists: opening the board fails, so the driver behaves as on a
// machine without it.
#include "platform/win32/win32_api.h"

namespace {
constexpr WORD kNoBoard = 1;
}

WORD BoardDriverCall(DWORD, WORD, void*) { return kNoBoard; }
