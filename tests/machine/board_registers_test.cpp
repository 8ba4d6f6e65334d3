// The board's registers behind its two ports, and the status handshake the
// overlay programming waits on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/machine/machine_test_support.h"

namespace {

using namespace machine_test;

TEST(BoardRegisters, EightBitAndSixteenBitPortWritesReachTheIndexedRegister) {
  Machine m;
  WriteRegister(m, 58, 0x3F);
  PortOut16(m, 0x2AD, 0x2015);  // index 21, value 0x20 at once
  EXPECT_EQ(ReadRegister(m, 58), 0x3F);
  EXPECT_EQ(ReadRegister(m, 21), 0x20);
  EXPECT_EQ(PortIn8(m, 0x2AD), 21) << "the index port reads back the index";
  EXPECT_EQ(PortIn16(m, 0x2AD), 0x2015);
  EXPECT_EQ(m.board.registers[0], 0) << "no other register changed";

  EXPECT_EQ(Describe(m.trace.events),
            (std::vector<std::string>{"out8 0x02AD 0x3A", "out8 0x02AE 0x3F", "reg 58 = 0x3F", "out16 0x02AD 0x2015",
                                      "reg 21 = 0x20", "out8 0x02AD 0x3A", "in8 0x02AE -> 0x3F", "reg 58 -> 0x3F",
                                      "out8 0x02AD 0x15", "in8 0x02AE -> 0x20", "reg 21 -> 0x20", "in8 0x02AD -> 0x15",
                                      "in16 0x02AD -> 0x2015", "reg 21 -> 0x20"}));
}

TEST(BoardRegisters, EveryRegisterKeepsWhatWasWrittenExceptTheTwoStatusBits) {
  Machine m;
  for (int index = 0; index < 256; ++index) {
    const auto value = static_cast<uint8_t>(index * 37 + 11);
    WriteRegister(m, static_cast<uint8_t>(index), value);
    uint8_t expected = value;
    if (index == kRegisterCommand || index == kRegisterFormat) expected &= 0x7F;
    EXPECT_EQ(m.board.registers[size_t(index)], expected) << "register " << index;
  }
  // Ports beside the board's two are not decoded.
  PortOut8(m, 0x2AC, 0x55);
  PortOut8(m, 0x2AF, 0x55);
  EXPECT_EQ(PortIn8(m, 0x2AC), 0xFF);
  EXPECT_EQ(PortIn8(m, 0x2AF), 0xFF);
}

// Writes bit 7 of register 56 (with bit 6 already set) and counts the polls
// until the board clears it and then until it sets bit 7 of register 57.
struct Handshake {
  int busyReads = 0;   // reads of 56 that still showed bit 7
  int readyWaits = 0;  // reads of 57 that did not yet show bit 7
  bool done = false;
};

Handshake RunHandshake(Machine& m) {
  Handshake h;
  ChangeRegister(m, 56, 0xFF, 0x40);
  ChangeRegister(m, 56, 0xFF, 0x80);
  for (; h.busyReads < kStatusPolls && (ReadRegister(m, 56) & 0x80); ++h.busyReads) {
  }
  for (; h.readyWaits < kStatusPolls && !(ReadRegister(m, 57) & 0x80); ++h.readyWaits) {
  }
  h.done = h.busyReads < kStatusPolls && h.readyWaits < kStatusPolls;
  return h;
}

TEST(BoardRegisters, CommandBitClearsThenReadyBitSetsAfterTheLatency) {
  for (uint32_t latency : {0u, 1u, 2u, 7u}) {
    MachineDescription description;
    description.board.statusLatency = latency;
    Machine m(description);
    ChangeRegister(m, 57, 0xFC, 0x01);
    EXPECT_EQ(ReadRegister(m, 57) & 0x80, 0) << "latency " << latency << ": not ready before any command";
    const Handshake h = RunHandshake(m);
    EXPECT_TRUE(h.done) << "latency " << latency;
    // The read-modify-write that set bit 7 read 56 once before the command.
    EXPECT_EQ(h.busyReads, int(latency)) << "latency " << latency;
    EXPECT_EQ(h.readyWaits, int(latency)) << "latency " << latency;
    EXPECT_EQ(ReadRegister(m, 56), 0x40) << "latency " << latency << ": bit 6 stays, bit 7 is clear";
    EXPECT_EQ(ReadRegister(m, 57), 0x81) << "latency " << latency << ": ready, and the format bits kept";

    // A rewrite of 57 with bit 7 set, as a read-modify-write does, leaves the
    // status to the board; the next command clears it again.
    ChangeRegister(m, 57, 0xFC, 0x00);
    EXPECT_EQ(ReadRegister(m, 57), 0x80) << "latency " << latency;
    ChangeRegister(m, 56, 0xFF, 0x80);
    EXPECT_EQ(ReadRegister(m, 57) & 0x80, 0) << "latency " << latency;
  }
}

TEST(BoardRegisters, HungBoardNeverAnswers) {
  struct Case {
    const char* name;
    BoardHang hang;
    bool commandClears;
  };
  const Case cases[] = {
      {"command never completes", BoardHang::CommandNeverCompletes, false},
      {"never ready", BoardHang::NeverReady, true},
  };
  for (const Case& c : cases) {
    Machine m;
    m.board.hang = c.hang;
    const Handshake h = RunHandshake(m);
    EXPECT_FALSE(h.done) << c.name;
    EXPECT_EQ(h.busyReads < kStatusPolls, c.commandClears) << c.name;
    EXPECT_EQ(ReadRegister(m, 57) & 0x80, 0) << c.name;
  }
}

TEST(BoardRegisters, GeometryTakesEffectAtTheClosingStrobe) {
  Machine m;
  ASSERT_TRUE(ProgramFrame(m, kFormatRgb, false, 320, 240));
  EXPECT_EQ(m.board.width4, 320u);
  EXPECT_EQ(m.board.height, 240u);
  EXPECT_EQ(m.board.frameBuffer.size(), 320u * 240u);
  // The registers carry width4 - 1 and height - 1.
  EXPECT_EQ(m.board.registers[58], 0x3F);
  EXPECT_EQ(m.board.registers[59], 0x01);
  EXPECT_EQ(m.board.registers[60], 0xEF);
  EXPECT_EQ(m.board.registers[61], 0x00);

  WriteRegister(m, 58, 7);
  WriteRegister(m, 59, 0);
  EXPECT_EQ(m.board.width4, 320u) << "no strobe yet";
  ChangeRegister(m, 151, 0xFF, 0x80);
  EXPECT_EQ(m.board.width4, 320u) << "the strobe acts when bit 7 falls";
  ChangeRegister(m, 151, 0x7F, 0);
  EXPECT_EQ(m.board.width4, 8u);
}

}  // namespace
