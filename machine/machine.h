// One simulated PC: everything outside the driver module that the driver
// talks to. Tests make a fresh one per case; the platform layer forwards the
// driver's calls to the free functions of the component headers below, each
// taking the Machine (machine_state.h) first.
#pragma once

#include <cstddef>

#include "board/board_interface.h"
#include "machine/arbiter.h"
#include "machine/board_library.h"
#include "machine/cpu.h"
#include "machine/display_driver.h"
#include "machine/dpmi.h"
#include "machine/gdi.h"
#include "machine/machine_state.h"
#include "machine/window_manager.h"
#include "machine/window_painting.h"
#include "machine/window_writes.h"

namespace machine {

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
