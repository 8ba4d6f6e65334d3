// vavirave.dll: the driver module on Win32. One data segment for the whole
// process, current for every call; calls enter one at a time. The module
// entry runs at the first call (the version library may not be used while
// the loader runs DllMain), WEP when the DLL is unloaded.
#include "driver/module/driver_proc.h"
#include "driver/state/driver_globals.h"
#include "platform/win32/module_lock.h"

namespace {

DataSegment segment;
HINSTANCE moduleInstance = nullptr;
bool entered = false;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    moduleInstance = instance;
    InitialiseDriverData(segment);
  } else if (reason == DLL_PROCESS_DETACH) {
    DataSegmentScope scope(segment);
    WEP(0);
  }
  return TRUE;
}

extern "C" LRESULT CALLBACK DriverProc(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1, LPARAM lParam2) {
  ModuleCall oneAtATime;
  DataSegmentScope scope(segment);
  if (!entered) {
    entered = true;
    ModuleEntry(moduleInstance, kLocalHeapBytes, "");
  }
  return DRIVERPROC(driverId, driver, message, lParam1, lParam2);
}
