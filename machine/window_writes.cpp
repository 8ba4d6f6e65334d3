/*
 * Decides whether words stored through a selector reach the board, and passes them on when they
 * do. ReachesBoard follows the address from selector to linear to physical and reports the first
 * test that fails. The writers check before they record or send anything, so a refused call leaves
 * both the trace and the board's stream as they were.
 */
#include "machine/window_writes.h"

#include "machine/dpmi.h"
#include "machine/machine_state.h"

namespace machine {
namespace {

// Whether a word stored at selector:offset lands in the board's window.
bool ReachesBoard(Machine& machine, uint16_t selector, uint32_t offset) {
  const auto found = machine.memory.selectors.find(selector);
  if (found == machine.memory.selectors.end()) {
    Report(machine.faults, FaultKind::WindowWriteBadSelector, selector);
    return false;
  }
  const Descriptor& descriptor = found->second;
  // The limit is the last valid offset, and a word also needs the byte after its first: with limit
  // 0xFFFF, offset 0xFFFE passes and 0xFFFF does not. The sum is 64-bit so that offset 0xFFFFFFFF
  // cannot wrap to 0 and pass.
  if (uint64_t{offset} + 1 > descriptor.limit) {
    Report(machine.faults, FaultKind::WindowWriteBeyondLimit, offset);
    return false;
  }
  const uint32_t linear = descriptor.base + offset;  // wraps at 4 GB, as the processor's does
  uint32_t physical = 0;
  const BoardDescription& board = machine.description.board;
  const bool backed = LinearToPhysical(machine.memory, linear, physical) && board.present &&
                      physical >= board.memoryAddress &&
                      uint64_t{physical} + 2 <= uint64_t{board.memoryAddress} + kBoardWindowBytes;
  if (!backed) Report(machine.faults, FaultKind::WindowWriteUnbacked, linear);
  return backed;
}

void Capture(Machine& machine, uint16_t selector, uint32_t offset, uint16_t word) {
  if (machine.trace.recordWindowWrites) machine.trace.windowWrites.push_back({selector, offset, word});
}

}  // namespace

bool WriteWindowWord(Machine& machine, uint16_t selector, uint32_t offset, uint16_t word) {
  if (!ReachesBoard(machine, selector, offset)) return false;
  Capture(machine, selector, offset, word);
  ReceiveWindowWord(machine.board, word);
  return true;
}

size_t WriteWindowWords(Machine& machine, uint16_t selector, uint32_t offset, const uint16_t* words, size_t count) {
  // One check covers all the words, as they share one address.
  if (count == 0 || !ReachesBoard(machine, selector, offset)) return 0;
  for (size_t i = 0; i < count; ++i) Capture(machine, selector, offset, words[i]);
  ReceiveWindowWords(machine.board, words, count);
  return count;
}

size_t WriteWindowWordGroups(Machine& machine, uint16_t selector, uint32_t offset, const uint16_t* words,
                             size_t count) {
  constexpr size_t kGroupWords = 4;
  bool reaches = count != 0;
  // Only the first four addresses need checking, since later words reuse them. ReachesBoard stands
  // left of && so that it runs, and reports, for each address even after one has failed.
  for (size_t i = 0; i < kGroupWords && i < count; ++i)
    reaches = ReachesBoard(machine, selector, offset + 2 * static_cast<uint32_t>(i)) && reaches;
  if (!reaches) return 0;
  for (size_t i = 0; i < count; ++i)
    Capture(machine, selector, offset + 2 * static_cast<uint32_t>(i % kGroupWords), words[i]);
  ReceiveWindowWords(machine.board, words, count);
  return count;
}

}  // namespace machine
