// A simulated PC made the hosted system's own for as long as this lives:
// the driver's board, display and window calls reach it.
#pragma once

#include "machine/machine.h"
#include "platform/hosted/hosted_system.h"
#include "platform/hosted/simulated_pc/machine_bridge.h"

class AttachedMachine {
 public:
  explicit AttachedMachine(machine::Machine& pc) : previous_(hosted::AttachedMachine()) { hosted::AttachMachine(&pc); }
  ~AttachedMachine() { hosted::AttachMachine(previous_); }
  AttachedMachine(const AttachedMachine&) = delete;
  AttachedMachine& operator=(const AttachedMachine&) = delete;

 private:
  machine::Machine* previous_;
};
