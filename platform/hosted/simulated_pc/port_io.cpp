// Port input and output and the interrupt flag, on the simulated PC.
#include "platform/hosted/simulated_pc/machine_bridge.h"
#include "platform/hosted/win16_api.h"

// The current machine is looked up again at each access, so attaching another one takes effect
// from the next port call on.
BYTE PortIn8(WORD port) { return machine::PortIn8(hosted::CurrentMachine(), port); }
WORD PortIn16(WORD port) { return machine::PortIn16(hosted::CurrentMachine(), port); }
void PortOut8(WORD port, BYTE value) { machine::PortOut8(hosted::CurrentMachine(), port, value); }
void PortOut16(WORD port, WORD value) { machine::PortOut16(hosted::CurrentMachine(), port, value); }
// Both calls must reach the same machine: attaching another between them would leave the first one
// without its matching enable.
void DisableInterrupts() { machine::DisableInterrupts(hosted::CurrentMachine()); }
void EnableInterrupts() { machine::EnableInterrupts(hosted::CurrentMachine()); }
