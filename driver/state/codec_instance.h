// The record of one open of the driver, in the module's local heap; its
// offset there is the driver id.
#pragma once

#include <cstdint>

#include "driver/state/driver_globals.h"

// The first fields of every instance record belong to DRIVERPROC.
struct DriverInstanceHeader {
  DWORD fccType;
  DriverMessageProc handlerProc;
};

struct CodecInstance {
  DriverInstanceHeader header;
  DWORD openFlags;
  uint8_t state[kStateBytes];
  int16_t compressActive;
  int16_t decompressActive;
  int16_t drawActive;
  DrawRect dstRect;
  HWND hwnd;
  uint16_t firstFrameDone;
  uint16_t fullScreen;
  DWORD instanceId;
  // formatVariant as the compression sequence began: the caller sized its
  // buffers under it, so a change in the Configure dialog waits for the next.
  uint8_t compressVariant;
  // Set while this instance is the one that gave its instanceId to the draw
  // arbiter: instances opened in the same tick share the id, and only the
  // one that took the overlay may give it up when it closes.
  uint8_t overlayTaken;
};

// The record a driver id names, or null for ids 0 and 1 and for ids that
// name no record a handler made (a stale or invented id).
CodecInstance* InstanceOf(DWORD_PTR driverId);
inline DWORD_PTR DriverIdOf(const CodecInstance* instance) { return SegmentOffset(instance); }

LRESULT Open(ICOPEN* open);
LRESULT Close(CodecInstance* instance);
