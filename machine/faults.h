// Misuse of the machine by its caller, as a real PC would have punished it
// (a protection fault, a lost handle, a wild write). The machine refuses the
// act, notes it here and goes on, so that tests can see it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace machine {

enum class FaultKind : uint8_t {
  WindowWriteBadSelector,      // detail: the selector
  WindowWriteBeyondLimit,      // detail: the offset
  WindowWriteUnbacked,         // detail: the linear address; nothing is there
  SelectorUnknown,             // detail: the selector, given to a selector call
  FreeRealModeSelector,        // detail: the selector; DPMI forbids freeing it
  BoardCallBadHandle,          // detail: the handle
  BoardCallNullBlock,          // detail: the function code
  BoardCallUnknownFunction,    // detail: the function code
  WindowUnknown,               // detail: the window handle
  DeviceContextUnknown,        // detail: the device-context handle
  ObjectUnknown,               // detail: the object handle
  DeleteSelectedObject,        // detail: the object handle, still selected into a context
  ReleaseWithObjectSelected,   // detail: the object handle left selected at ReleaseDC
  UnsupportedRasterOperation,  // detail: the raster operation
};

struct MachineFault {
  FaultKind kind;
  uint32_t detail;
  bool operator==(const MachineFault&) const = default;
};

struct FaultLog {
  std::vector<MachineFault> faults;
};

void Report(FaultLog& log, FaultKind kind, uint32_t detail);
std::string_view FaultName(FaultKind kind);

}  // namespace machine
