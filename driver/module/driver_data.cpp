/*
 * Constructs the module's globals in place, inside the data segment's own bytes.
 */
#include <new>

#include "driver/module/driver_globals.h"

void InitialiseDriverData(DataSegment& segment) { new (segment.bytes) DriverGlobals{}; }
