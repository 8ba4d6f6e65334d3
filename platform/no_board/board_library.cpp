// The overlay board's driver library where neither the card nor its library
// exists (on Win32, and on the hosted system without the simulated PC):
// opening the board fails, so the driver behaves as on a machine without it.
#include "board/board_interface.h"
#include "platform/platform.h"

WORD BoardDriverCall(DWORD, WORD, void*) { return kBoardNotPresent; }
