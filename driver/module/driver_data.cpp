#include <new>

#include "driver_globals.h"

void InitialiseDriverData(DataSegment& segment) { new (segment.bytes) DriverGlobals{}; }
