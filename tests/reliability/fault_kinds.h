// The kinds of fault a session is swept with, and for each the documented
// way a run may differ from the clean one when the fault strikes: the error
// a step reports, or what it silently does without.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/reliability/whole_run.h"

namespace reliability {

// Whether `faulted` is a documented outcome of the step that `clean` shows.
using Documented = std::function<bool(const StepOutcome& clean, const StepOutcome& faulted)>;

struct FaultKind {
  std::string name;
  Documented firstRun;  // the run the fault strikes
  Documented nextRun;   // what lasts into the next run of the same load
  // What stays held because the system refused to free it, not the driver.
  machine::LiveCounts mayStayHeld;
  // Arms the n-th call of the kind to fail (counted from the arming); with
  // n = 0 only counts.
  std::function<void(machine::Machine&, uint64_t n)> arm;
  // Calls of the kind since the arming; disarms.
  std::function<uint64_t(machine::Machine&)> callsSoFar;
};

std::vector<FaultKind> MemoryFaults();  // global and local allocations
// DPMI calls and selector services of the frame-buffer window: mapped from
// memory above 1 MB, or a real-mode segment below.
std::vector<FaultKind> MappedWindowFaults();
std::vector<FaultKind> SegmentWindowFaults();
std::vector<FaultKind> DisplayFaults();    // device contexts and brushes
std::vector<FaultKind> BoardFaults();      // each board driver function
std::vector<FaultKind> SettingsFaults();   // profile file writes
std::vector<FaultKind> HungBoardFaults();  // a board that stops answering, for a whole run

}  // namespace reliability
