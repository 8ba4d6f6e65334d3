// The libraries outside the module that the overlay code calls: the board
// driver library, the draw arbiter and the display driver's ColorInfo, all
// answered by the simulated PC.
#include "platform/hosted/simulated_pc/machine_bridge.h"
#include "platform/hosted/win16_api.h"

WORD BoardDriverCall(DWORD boardHandle, WORD function, void* data) {
  return machine::BoardDriverCall(hosted::CurrentMachine(), boardHandle, function, data);
}

DWORD AR_GetDrawInstance() { return machine::AR_GetDrawInstance(hosted::CurrentMachine()); }

void AR_SetDrawInstance(DWORD instance, HWND window) {
  machine::AR_SetDrawInstance(hosted::CurrentMachine(), instance, window);
}

HWND AR_GetLastWindow() { return machine::AR_GetLastWindow(hosted::CurrentMachine()); }

// The device record tells the simulated display nothing it does not know.
DWORD ColorInfo(const void*, DWORD colour, DWORD* physical) {
  return machine::ColorInfo(hosted::CurrentMachine(), colour, physical);
}
