/*
 * Reaches the board's registers through an index port and the data port after it. The index must
 * be written before each data access, and boardPort must be set before the calls that take no
 * port.
 */
#include "driver/overlay/board_registers.h"

#include "board/board_interface.h"
#include "driver/state/driver_globals.h"

void WriteBoardRegister(uint8_t index, uint8_t value) {
  const WORD port = Globals().boardPort;
  PortOut8(port, index);
  PortOut8(static_cast<WORD>(port + 1), value);
}

uint8_t ReadBoardRegisterAt(WORD port, uint8_t index) {
  PortOut8(port, index);
  return PortIn8(static_cast<WORD>(port + 1));
}

uint8_t ReadBoardRegister(uint8_t index) { return ReadBoardRegisterAt(Globals().boardPort, index); }

void ModifyBoardRegister(uint8_t index, uint8_t set, uint8_t keep) {
  // The mask is applied last, so it wins over set: old 0x80, set 0x19 and keep 0x5F give 0x19.
  WriteBoardRegister(index, static_cast<uint8_t>((ReadBoardRegister(index) | set) & keep));
}

void PulseBoardStrobe() {
  // Clearing first gives a rising edge even if the bit was left set.
  ClearBoardRegisterBits(kRegisterStrobe, kStrobe);
  SetBoardRegisterBits(kRegisterStrobe, kStrobe);
  ClearBoardRegisterBits(kRegisterStrobe, kStrobe);
}
