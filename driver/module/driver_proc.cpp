// The module's entry and exit, and DRIVERPROC: the standard driver messages
// 1 to 10 answered here or through the handler table, every other message
// routed to the instance's own handler.
#include "driver/module/driver_proc.h"

#include "driver/config/driver_configure.h"
#include "driver/config/driver_version.h"
#include "driver/state/codec_instance.h"

BOOL ModuleEntry(HINSTANCE instance, WORD heapSize, LPCSTR /*commandLine*/) {
  if (heapSize != 0) LocalInit(0, 0, heapSize);
  // Both configuration paths, DRV_CONFIGURE and Configure, take the module handle from here.
  Globals().hInstance = instance;
  GetDriverVersion();
  return 1;
}

int WEP(int /*exitType*/) { return 1; }

namespace {

// Passes the message to each handler in table order, up to the null entry that ends the table, and
// ignores what they return.
LRESULT CallEveryHandler(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1, LPARAM lParam2) {
  for (DriverMessageProc* handler = Globals().DriverHandlerTable; *handler != nullptr; ++handler)
    (*handler)(driverId, driver, message, lParam1, lParam2);
  return 1;
}

// Stops at the first handler that returns 0 and fails the load; the handlers after it do not see
// DRV_LOAD.
LRESULT LoadHandlers(DWORD_PTR driverId, HDRVR driver, LPARAM lParam1, LPARAM lParam2) {
  for (DriverMessageProc* handler = Globals().DriverHandlerTable; *handler != nullptr; ++handler)
    if ((*handler)(driverId, driver, DRV_LOAD, lParam1, lParam2) == 0) return 0;
  return 1;
}

// Offers the open to the handlers in table order. The first non-zero result wins and becomes the
// driver id, and 0 from all of them fails the open.
LRESULT OpenThroughHandlers(DWORD_PTR driverId, HDRVR driver, LPARAM lParam1, LPARAM lParam2) {
  // No ICOPEN block: a configuration-only open, whose driver id is 1.
  const auto* open = reinterpret_cast<const ICOPEN*>(lParam2);
  if (open == nullptr) return 1;
  for (DriverMessageProc* handler = Globals().DriverHandlerTable; *handler != nullptr; ++handler) {
    const LRESULT result = (*handler)(driverId, driver, DRV_OPEN, lParam1, lParam2);
    if (result == 0) continue;
    // The low 16 bits of the result locate the new instance in the data segment, so a handler must
    // return an instance that begins with this header.
    auto* header = static_cast<DriverInstanceHeader*>(SegmentPointer(static_cast<uint16_t>(result)));
    header->fccType = open->fccType;
    // DRIVERPROC sends this instance's later messages outside 1 to 10 straight to the handler
    // stored here, without searching the table.
    header->handlerProc = *handler;
    return result;
  }
  return 0;
}

}  // namespace

LRESULT DRIVERPROC(DWORD_PTR dwDriverID, HDRVR hDriver, UINT uMsg, LPARAM lParam1, LPARAM lParam2) {
  if (uMsg == 0 || uMsg > DRV_REMOVE) {
    CodecInstance* instance = InstanceOf(dwDriverID);
    // An id without an instance, or an instance with no recorded handler, falls through to the
    // default procedure.
    if (instance != nullptr && instance->header.handlerProc != nullptr)
      return instance->header.handlerProc(dwDriverID, hDriver, uMsg, lParam1, lParam2);
    return DefDriverProc(dwDriverID, hDriver, uMsg, lParam1, lParam2);
  }
  switch (uMsg) {
    case DRV_LOAD: return LoadHandlers(dwDriverID, hDriver, lParam1, lParam2);
    case DRV_OPEN: return OpenThroughHandlers(dwDriverID, hDriver, lParam1, lParam2);
    case DRV_CLOSE:
      // Neither id stands for an instance: 0 is a failed open and 1 a configuration-only one, so
      // the handlers are not called.
      if (dwDriverID == 0 || dwDriverID == 1) return 1;
      return CallEveryHandler(dwDriverID, hDriver, uMsg, lParam1, lParam2);
    case DRV_ENABLE:
    case DRV_DISABLE:
    case DRV_FREE: return CallEveryHandler(dwDriverID, hDriver, uMsg, lParam1, lParam2);
    case DRV_CONFIGURE: DriverConfigure(Globals().hInstance, HwndFromParam(lParam1)); return DRVCNF_OK;
    default:  // DRV_QUERYCONFIGURE, DRV_INSTALL, DRV_REMOVE
      // For DRV_QUERYCONFIGURE a non-zero answer says that there is a dialog, which DRV_CONFIGURE
      // above opens.
      return 1;
  }
}
