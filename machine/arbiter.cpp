/*
 * Reads and replaces the machine's single arbiter record, handing an event to machine.trace on
 * every access. Reads are traced too, which is why the getters take a non-const Machine.
 */
#include "machine/arbiter.h"

#include "machine/machine_state.h"

namespace machine {

uint32_t AR_GetDrawInstance(Machine& machine) {
  TraceEvent event;
  event.kind = TraceKind::GetDrawInstance;
  event.value = machine.arbiter.drawInstance;
  Record(machine.trace, event);
  return machine.arbiter.drawInstance;
}

void AR_SetDrawInstance(Machine& machine, uint32_t instance, uint16_t window) {
  // Both fields change together, so lastWindow belongs to the current instance.
  machine.arbiter = {instance, window};
  TraceEvent event;
  event.kind = TraceKind::SetDrawInstance;
  event.value = instance;
  event.window = window;
  Record(machine.trace, event);
}

uint16_t AR_GetLastWindow(Machine& machine) {
  TraceEvent event;
  event.kind = TraceKind::GetLastWindow;
  event.window = machine.arbiter.lastWindow;
  Record(machine.trace, event);
  return machine.arbiter.lastWindow;
}

}  // namespace machine
