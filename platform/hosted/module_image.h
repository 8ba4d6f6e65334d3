// The hosted loader's view of a module file; a driver module defines one
// image of itself.
#pragma once

#include <cstdint>

#include "platform/common/data_segment.h"
#include "platform/hosted/win16_api.h"

// What a module file holds for the loader: its names, its initialised data,
// its exports and its resources.
struct ModuleImage {
  const char* moduleName;      // "VAVIRAVE"
  const char* fileName;        // "VAVIRAVE.DRV"
  const char* description;     // entry 0 of the non-resident name table
  const char* resourceScript;  // the module's .rc text: version and dialogs
  uint16_t heapSize;
  void (*initialiseData)(DataSegment& segment);
  BOOL (*entry)(HINSTANCE instance, WORD heapSize, LPCSTR commandLine);
  int (*wep)(int exitType);
  LRESULT (*driverProc)(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1, LPARAM lParam2);
};
