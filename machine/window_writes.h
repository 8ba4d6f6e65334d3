// Stores of 16-bit words through a selector: what reaches the board's
// frame-buffer window joins its stream. Every store is checked against the
// selector's limit and against what backs the address; a bad one is refused
// and reported in the machine's faults, so nothing outside the window is hit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace machine {

struct Machine;

// One word at selector:offset. True when it reached the board.
bool WriteWindowWord(Machine& machine, uint16_t selector, uint32_t offset, uint16_t word);

// count words, all stored at the same selector:offset one after another (the
// way the uploads feed the board's stream). Returns how many reached the
// board: all of them or none.
size_t WriteWindowWords(Machine& machine, uint16_t selector, uint32_t offset, const uint16_t* words, size_t count);

// count words stored in turn at offset, offset + 2, offset + 4 and offset + 6,
// then from offset again (the zyuv uploads' groups of four pixels). Returns
// how many reached the board: all of them or none.
size_t WriteWindowWordGroups(Machine& machine, uint16_t selector, uint32_t offset, const uint16_t* words, size_t count);

}  // namespace machine
