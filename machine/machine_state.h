// One simulated PC as the record of its parts' state. Each part's calls
// (cpu.h, dpmi.h, gdi.h, ...) take it first and stand above it; machine.h
// brings them all.
#pragma once

#include <cstdint>

#include "machine/arbiter_state.h"
#include "machine/board.h"
#include "machine/board_library_state.h"
#include "machine/cpu_state.h"
#include "machine/display.h"
#include "machine/dpmi_state.h"
#include "machine/failure_plan.h"
#include "machine/faults.h"
#include "machine/gdi_state.h"
#include "machine/machine_description.h"
#include "machine/trace.h"
#include "machine/window_state.h"

namespace machine {

struct Machine {
  explicit Machine(const MachineDescription& description = {});

  MachineDescription description;
  Trace trace;
  FaultLog faults;       // what the caller did wrong
  FailurePlan failures;  // what tests make fail
  Cpu cpu;
  Board board;
  BoardLibrary library;
  ArbiterRecord arbiter;
  Memory memory;
  Display display;
  Gdi gdi;
  WindowManager windows;
  uint16_t nextHandle = 0x0200;  // windows, device contexts and brushes
};

}  // namespace machine
