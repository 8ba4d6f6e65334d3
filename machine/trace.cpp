/*
 * Collects the machine's events in the order they are recorded and turns them into text or
 * filtered lists for inspection. Record is the gate: it appends to the list that EventsOf and
 * BoardCallCodes later scan, and those two return copies in recorded order. The text form depends
 * on the event's kind, which decides which of its fields are read.
 */
#include "machine/trace.h"

#include <cstdio>

namespace machine {

void Record(Trace& trace, const TraceEvent& event) {
  // While tracing is disabled the event is dropped, so it cannot be recovered by enabling the
  // trace later.
  if (trace.enabled) trace.events.push_back(event);
}

std::string Describe(const TraceEvent& event) {
  char text[160];
  switch (event.kind) {
    case TraceKind::PortWrite:
      // The digit count follows the access width: 16 / 4 gives four hex digits, 8 / 4 gives two.
      std::snprintf(text, sizeof text, "out%u 0x%04X 0x%0*X", unsigned{event.width}, unsigned{event.number},
                    event.width / 4, event.value);
      break;
    case TraceKind::PortRead:
      std::snprintf(text, sizeof text, "in%u 0x%04X -> 0x%0*X", unsigned{event.width}, unsigned{event.number},
                    event.width / 4, event.value);
      break;
    case TraceKind::RegisterWrite:
      std::snprintf(text, sizeof text, "reg %u = 0x%02X", unsigned{event.number}, event.value);
      break;
    case TraceKind::RegisterRead:
      std::snprintf(text, sizeof text, "reg %u -> 0x%02X", unsigned{event.number}, event.value);
      break;
    case TraceKind::BoardCall: {
      // Built as a string because its length grows with the block, so it does not depend on the
      // size of text.
      std::string line = "board " + std::to_string(event.number);
      if (event.blockSize > 0) {
        line += " [";
        for (size_t i = 0; i < event.blockSize; ++i) {
          // Room for a space, two hex digits and the terminating zero.
          char byte[4];
          std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", unsigned{event.block[i]});
          line += byte;
        }
        line += "]";
      }
      return line + " -> " + std::to_string(event.result);
    }
    case TraceKind::GetDrawInstance:
      std::snprintf(text, sizeof text, "AR_GetDrawInstance -> 0x%08X", event.value);
      break;
    case TraceKind::SetDrawInstance:
      std::snprintf(text, sizeof text, "AR_SetDrawInstance 0x%08X 0x%04X", event.value, unsigned{event.window});
      break;
    case TraceKind::GetLastWindow:
      std::snprintf(text, sizeof text, "AR_GetLastWindow -> 0x%04X", unsigned{event.window});
      break;
    // Returns at once, since text has not been filled for this kind.
    case TraceKind::InterruptsOff: return "cli";
    case TraceKind::InterruptsOn: return "sti";
  }
  return text;
}

std::vector<TraceEvent> EventsOf(const Trace& trace, TraceKind kind) {
  std::vector<TraceEvent> found;
  for (const TraceEvent& event : trace.events) {
    if (event.kind == kind) found.push_back(event);
  }
  return found;
}

std::vector<std::string> Describe(const std::vector<TraceEvent>& events) {
  std::vector<std::string> lines;
  lines.reserve(events.size());
  for (const TraceEvent& event : events) lines.push_back(Describe(event));
  return lines;
}

std::vector<uint16_t> BoardCallCodes(const Trace& trace) {
  std::vector<uint16_t> codes;
  for (const TraceEvent& event : trace.events) {
    if (event.kind == TraceKind::BoardCall) codes.push_back(event.number);
  }
  return codes;
}

}  // namespace machine
