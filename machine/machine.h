// One simulated PC: everything outside the driver module that the driver
// talks to. Tests make a fresh one per case; the platform layer forwards the
// driver's calls to the free functions of the component headers below, each
// taking the Machine first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/arbiter.h"
#include "machine/board.h"
#include "board/board_interface.h"
#include "machine/board_library.h"
#include "machine/cpu.h"
#include "machine/display.h"
#include "machine/dpmi.h"
#include "machine/failure_plan.h"
#include "machine/faults.h"
#include "machine/gdi.h"
#include "machine/machine_description.h"
#include "machine/trace.h"
#include "machine/window_manager.h"
#include "machine/window_writes.h"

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

// Handles and selectors still held: all 0 once every sequence has ended.
struct LiveCounts {
  size_t selectors = 0;
  size_t brushes = 0;
  size_t deviceContexts = 0;
  size_t boardHandles = 0;
  bool operator==(const LiveCounts&) const = default;
};

LiveCounts CountLive(const Machine& machine);

}  // namespace machine
