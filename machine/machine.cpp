/*
 * Builds the board and display from the description, then repaints once all members exist, and
 * counts the handles still held.
 */
#include "machine/machine.h"

namespace machine {

Machine::Machine(const MachineDescription& desc)
    : description(desc), board(MakeBoard(desc.board)), display(MakeDisplay(desc.display)) {
  RepaintScreen(*this);
}

LiveCounts CountLive(const Machine& machine) {
  return {LiveSelectors(machine), machine.gdi.brushes.size(), machine.gdi.contexts.size(),
          machine.library.openHandles.size()};
}

}  // namespace machine
