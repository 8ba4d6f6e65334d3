// The board's driver library: its single command entry, BoardDriverCall,
// with the function codes and parameter blocks of board_blocks.h.
#pragma once

#include <cstdint>

namespace machine {

struct Machine;

// handle: what function 1 returned (function 1 itself takes 0). block: the
// function's parameter block, or null for function 3. Returns kBoardOk or
// one of the BoardResult errors; a failed call leaves the block untouched.
uint16_t BoardDriverCall(Machine& machine, uint32_t handle, uint16_t function, void* block);

}  // namespace machine
