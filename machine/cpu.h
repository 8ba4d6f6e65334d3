// The processor's side of the machine: port input and output, and the
// interrupt flag that the RGB uploads clear around each row.
#pragma once

#include <cstdint>

namespace machine {

struct Machine;

// A 16-bit access to port p is the byte at p (low) and the byte at p + 1
// (high), in that order. Ports nobody decodes read 0xFF.
void PortOut8(Machine& machine, uint16_t port, uint8_t value);
void PortOut16(Machine& machine, uint16_t port, uint16_t value);
uint8_t PortIn8(Machine& machine, uint16_t port);
uint16_t PortIn16(Machine& machine, uint16_t port);

void DisableInterrupts(Machine& machine);
void EnableInterrupts(Machine& machine);

}  // namespace machine
