// The simulated PC behind the hosted calls that reach outside the module:
// the board library, the arbiter, the display driver, GDI, ports,
// interrupts, selectors and DPMI. A program links this room, or
// platform/hosted/no_pc and platform/no_board for a driver without a PC.
#pragma once

#include "machine/machine.h"

namespace hosted {

// The machine those calls reach; it must outlive its attachment. Without one
// (nullptr, the start) the system is a PC without the overlay board, with a
// plain 640 x 480 display.
void AttachMachine(machine::Machine* machine);
machine::Machine* AttachedMachine();

// The attached machine, or a PC without the overlay board when none is.
machine::Machine& CurrentMachine();

}  // namespace hosted
