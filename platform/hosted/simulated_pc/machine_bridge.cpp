#include "platform/hosted/simulated_pc/machine_bridge.h"

#include <atomic>

namespace hosted {
namespace {

std::atomic<machine::Machine*> attached{nullptr};

// Nothing is recorded: a driver without the card makes one board call per
// attempt, and it may come from any thread.
machine::Machine MakePcWithoutBoard() {
  machine::MachineDescription description;
  description.board.present = false;
  machine::Machine pc(description);
  pc.trace.enabled = false;
  return pc;
}

machine::Machine& PcWithoutBoard() {
  static machine::Machine pc = MakePcWithoutBoard();
  return pc;
}

}  // namespace

void AttachMachine(machine::Machine* pc) { attached = pc; }

machine::Machine* AttachedMachine() { return attached; }

machine::Machine& CurrentMachine() {
  machine::Machine* pc = attached;
  return pc != nullptr ? *pc : PcWithoutBoard();
}

}  // namespace hosted
