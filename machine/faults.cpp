/*
 * Appends each fault to the log in the order reported, keeping repeats, and turns a fault kind
 * into fixed text. Reporting does not stop anything: the caller must itself return after it.
 */
#include "machine/faults.h"

namespace machine {

void Report(FaultLog& log, FaultKind kind, uint32_t detail) { log.faults.push_back({kind, detail}); }

std::string_view FaultName(FaultKind kind) {
  // There is no default case, so a compiler that checks switches over enums can warn when a new
  // kind has no text here.
  switch (kind) {
    case FaultKind::WindowWriteBadSelector: return "window write through an unknown selector";
    case FaultKind::WindowWriteBeyondLimit: return "window write beyond the selector's limit";
    case FaultKind::WindowWriteUnbacked: return "write to memory that nothing backs";
    case FaultKind::SelectorUnknown: return "unknown selector";
    case FaultKind::FreeRealModeSelector: return "free of a real-mode segment's selector";
    case FaultKind::BoardCallBadHandle: return "board call with a handle that is not open";
    case FaultKind::BoardCallNullBlock: return "board call without its parameter block";
    case FaultKind::BoardCallUnknownFunction: return "unknown board function";
    case FaultKind::WindowUnknown: return "unknown window";
    case FaultKind::DeviceContextUnknown: return "unknown device context";
    case FaultKind::ObjectUnknown: return "unknown GDI object";
    case FaultKind::DeleteSelectedObject: return "delete of an object still selected";
    case FaultKind::ReleaseWithObjectSelected: return "device context released with an object selected";
    case FaultKind::UnsupportedRasterOperation: return "unsupported raster operation";
  }
  // Reached only by a value outside the enumerators, such as one cast from a number.
  return "?";
}

}  // namespace machine
