// The board driver library's entry. Until a simulated PC with a board is
// attached, the library answers as on a PC without the card.
#include "hosted_system.h"

namespace {
constexpr WORD kBoardAbsent = 1;
}

WORD BoardDriverCall(DWORD, WORD, void*) { return kBoardAbsent; }
