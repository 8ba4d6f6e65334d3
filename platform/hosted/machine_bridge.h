// The simulated PC behind the hosted calls that reach outside the module.
#pragma once

#include "machine/machine.h"

namespace hosted {

// The attached machine, or a PC without the overlay board when none is.
machine::Machine& CurrentMachine();

}  // namespace hosted
