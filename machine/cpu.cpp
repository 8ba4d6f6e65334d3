/*
 * Performs port accesses on the board's index and data ports and records them in the machine's
 * trace. The public calls split a 16-bit access into two bytes, and Decode decides for each byte
 * whether it reaches the board. The index port selects a register and the data port then reads or
 * writes it, so the two share machine.board.index. In the trace the port access comes first,
 * followed by any register access it caused.
 */
#include "machine/cpu.h"

#include "machine/machine_state.h"

namespace machine {
namespace {

constexpr uint8_t kFloatingBus = 0xFF;

void RecordAccess(Machine& machine, TraceKind kind, uint16_t number, uint8_t width, uint32_t value) {
  TraceEvent event;
  event.kind = kind;
  event.number = number;
  event.width = width;
  event.value = value;
  Record(machine.trace, event);
}

// Which of the board's two ports, if any, a port number is.
enum class BoardPort { None, Index, Data };

BoardPort Decode(const Machine& machine, uint16_t port) {
  const BoardDescription& board = machine.description.board;
  if (!board.present) return BoardPort::None;
  if (port == board.port) return BoardPort::Index;
  // The sum is compared in 32 bits, so a board at port 0xFFFF gets no data port instead of one
  // wrapped round to port 0.
  if (port == uint32_t{board.port} + 1) return BoardPort::Data;
  return BoardPort::None;
}

void WriteByte(Machine& machine, uint16_t port, uint8_t value) {
  switch (Decode(machine, port)) {
    case BoardPort::Index: machine.board.index = value; return;
    case BoardPort::Data:
      WriteBoardData(machine.board, value);
      RecordAccess(machine, TraceKind::RegisterWrite, machine.board.index, 8, value);
      return;
    case BoardPort::None: return;
  }
}

// A read of the data port is also a register read, recorded after the port
// access it belongs to.
struct ByteRead {
  uint8_t value = kFloatingBus;
  bool fromRegister = false;
  uint8_t index = 0;
};

ByteRead ReadByte(Machine& machine, uint16_t port) {
  switch (Decode(machine, port)) {
    case BoardPort::Index: return {machine.board.index, false, 0};
    case BoardPort::Data: {
      // Taken before ReadBoardData runs, so the trace names the register that was selected when
      // the read began.
      const uint8_t index = machine.board.index;
      return {ReadBoardData(machine.board), true, index};
    }
    case BoardPort::None: return {};
  }
  return {};
}

void RecordRegisterRead(Machine& machine, const ByteRead& read) {
  if (read.fromRegister) RecordAccess(machine, TraceKind::RegisterRead, read.index, 8, read.value);
}

}  // namespace

void PortOut8(Machine& machine, uint16_t port, uint8_t value) {
  // Recorded before the byte is written, because WriteByte may add a register write that has to
  // follow it.
  RecordAccess(machine, TraceKind::PortWrite, port, 8, value);
  WriteByte(machine, port, value);
}

void PortOut16(Machine& machine, uint16_t port, uint16_t value) {
  RecordAccess(machine, TraceKind::PortWrite, port, 16, value);
  // Low byte first: at the board's index port it selects the register that the high byte then goes
  // to. Writing 0x0139 there selects register 57 and stores 1 in it.
  WriteByte(machine, port, static_cast<uint8_t>(value));
  WriteByte(machine, static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t PortIn8(Machine& machine, uint16_t port) {
  const ByteRead read = ReadByte(machine, port);
  RecordAccess(machine, TraceKind::PortRead, port, 8, read.value);
  RecordRegisterRead(machine, read);
  return read.value;
}

uint16_t PortIn16(Machine& machine, uint16_t port) {
  // Both bytes are read before anything is recorded, since the single port record needs the
  // combined value. A read at the index port returns the index in the low byte and the register in
  // the high byte, and so adds one register read.
  const ByteRead low = ReadByte(machine, port);
  const ByteRead high = ReadByte(machine, static_cast<uint16_t>(port + 1));
  const auto value = static_cast<uint16_t>(low.value | high.value << 8);
  RecordAccess(machine, TraceKind::PortRead, port, 16, value);
  RecordRegisterRead(machine, low);
  RecordRegisterRead(machine, high);
  return value;
}

void DisableInterrupts(Machine& machine) {
  machine.cpu.interruptsEnabled = false;
  // Counts calls, not changes of the flag: a second call in a row still adds one and leaves a
  // trace event.
  ++machine.cpu.interruptsDisabledCount;
  RecordAccess(machine, TraceKind::InterruptsOff, 0, 0, 0);
}

void EnableInterrupts(Machine& machine) {
  machine.cpu.interruptsEnabled = true;
  ++machine.cpu.interruptsEnabledCount;
  RecordAccess(machine, TraceKind::InterruptsOn, 0, 0, 0);
}

}  // namespace machine
