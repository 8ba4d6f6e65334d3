// What the driver did to the machine, in order: port accesses with the board
// registers they reached, board driver calls with their blocks, arbiter calls
// and interrupt masking. Words written to the frame-buffer window are too
// many for this list; they are kept apart, and only when asked for.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board/board_interface.h"

namespace machine {

enum class TraceKind : uint8_t {
  PortWrite,        // port, width, value
  PortRead,         // port, width, value read
  RegisterWrite,    // register index, value
  RegisterRead,     // register index, value read
  BoardCall,        // function code, handle, result, the block as the call left it
  GetDrawInstance,  // value: the identity returned
  SetDrawInstance,  // value: the identity, window: the window
  GetLastWindow,    // window: the window returned
  InterruptsOff,
  InterruptsOn,
};

struct TraceEvent {
  TraceKind kind = TraceKind::PortWrite;
  uint8_t width = 0;    // 8 or 16 for port accesses
  uint16_t number = 0;  // port, register index or function code
  uint32_t value = 0;
  uint32_t handle = 0;
  uint16_t window = 0;
  uint16_t result = 0;
  uint8_t blockSize = 0;  // 0 when the call had no block
  std::array<uint8_t, kLargestBoardBlock> block{};
};

struct WindowWrite {
  uint16_t selector = 0;
  uint32_t offset = 0;
  uint16_t word = 0;
  bool operator==(const WindowWrite&) const = default;
};

struct Trace {
  bool enabled = true;
  bool recordWindowWrites = false;
  std::vector<TraceEvent> events;
  std::vector<WindowWrite> windowWrites;
};

void Record(Trace& trace, const TraceEvent& event);

// One line per event, e.g. "out16 0x02AD 0x2015", "reg 21 = 0x20",
// "board 36 [00 00] -> 0", "AR_SetDrawInstance 0x00000007 0x0000", "cli".
std::string Describe(const TraceEvent& event);

// The events of one kind, and their descriptions.
std::vector<TraceEvent> EventsOf(const Trace& trace, TraceKind kind);
std::vector<std::string> Describe(const std::vector<TraceEvent>& events);

// The function codes of the board calls, in call order.
std::vector<uint16_t> BoardCallCodes(const Trace& trace);

// The block of a board-call event as a record of the function's layout.
template <typename Block>
Block BlockOf(const TraceEvent& event) {
  static_assert(sizeof(Block) <= kLargestBoardBlock);
  Block block{};
  std::memcpy(static_cast<void*>(&block), event.block.data(), std::min<size_t>(sizeof(Block), event.blockSize));
  return block;
}

}  // namespace machine
