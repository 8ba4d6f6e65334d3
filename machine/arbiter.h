// The draw arbiter: one record per machine of which draw instance owns the
// board's overlay, seen alike by every caller.
#pragma once

#include <cstdint>

namespace machine {

struct Machine;

uint32_t AR_GetDrawInstance(Machine& machine);
void AR_SetDrawInstance(Machine& machine, uint32_t instance, uint16_t window);
uint16_t AR_GetLastWindow(Machine& machine);

}  // namespace machine
