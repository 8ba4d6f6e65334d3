// The board's indexed registers: the index to boardPort, the value to or
// from boardPort + 1. Bits are changed by reading the register and writing
// it back, one read and one write.
#pragma once

#include <cstdint>

#include "platform/platform.h"

void WriteBoardRegister(uint8_t index, uint8_t value);
uint8_t ReadBoardRegister(uint8_t index);
// The same at a given base port.
uint8_t ReadBoardRegisterAt(WORD port, uint8_t index);

// Writes back (old | set) & keep.
void ModifyBoardRegister(uint8_t index, uint8_t set, uint8_t keep);

inline void SetBoardRegisterBits(uint8_t index, uint8_t bits) { ModifyBoardRegister(index, bits, 0xFF); }
inline void ClearBoardRegisterBits(uint8_t index, uint8_t bits) {
  ModifyBoardRegister(index, 0, static_cast<uint8_t>(~bits));
}

// Clear, set, clear bit 7 of register 151: the end of a programming run.
void PulseBoardStrobe();
