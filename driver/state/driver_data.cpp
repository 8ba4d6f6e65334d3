/*
 * Constructs the driver's globals with their default values at the segment's first byte, where
 * Globals() looks for them.
 */
#include <new>

#include "driver/state/driver_globals.h"

void InitialiseDriverData(DataSegment& segment) { new (segment.bytes) DriverGlobals{}; }
