// The frame-buffer window as the driver reaches it: DPMI mapping, selectors,
// bounds-checked word stores, injected failures, leaks, interrupt masking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/machine/machine_test_support.h"

namespace {

using namespace machine_test;

// Follows a word from the driver's side to the board: a physical address is mapped to a linear
// one, a selector gets that base and a limit, and stores through it are either counted by the
// board or refused with a fault. Board memory below 1 MB takes a shorter path, a selector for its
// real-mode segment, and this helper places the board there for such tests. Stores that are to
// succeed come after bit 0x20 of register 21 is set. The remaining tests make single services fail
// and check the traces of window stores, port writes and interrupt masking.
MachineDescription BoardAt(uint32_t address) {
  MachineDescription description;
  description.board.memoryAddress = address;
  return description;
}

TEST(FrameBufferWindow, MappedAboveOneMegabyteTakesWordsUpToItsLimit) {
  Machine m;
  const DpmiResult linear = DpmiMapPhysicalAddress(m, 0xE00000, 0x3FFF);
  ASSERT_TRUE(linear.ok);
  EXPECT_EQ(DpmiMapPhysicalAddress(m, 0xE00000, 0x3FFF).value, linear.value) << "one range, one linear address";
  // The argument is a template. The new selector starts with the template's 64 KB limit and
  // without the mapping's base, so both have to be set before it reaches the right memory.
  const uint16_t selector = AllocSelector(m, 0x0127);
  ASSERT_NE(selector, 0);
  EXPECT_EQ(SetSelectorBase(m, selector, linear.value), selector);
  // The limit is the last valid offset, not a size: 0x3FFF for 0x4000 bytes.
  EXPECT_TRUE(DpmiSetSegmentLimit(m, selector, 0x3FFF).ok);
  EXPECT_EQ(CountLive(m).selectors, 1u);

  ChangeRegister(m, 21, 0xFF, 0x20);
  EXPECT_TRUE(WriteWindowWord(m, selector, 0, 0x0123));
  // A word needs its second byte inside the limit too: 0x3FFE + 1 = 0x3FFF fits, while a word at
  // 0x3FFF would need 0x4000.
  EXPECT_TRUE(WriteWindowWord(m, selector, 0x3FFE, 0x0456)) << "the last word of the 16 KB window";
  EXPECT_FALSE(WriteWindowWord(m, selector, 0x3FFF, 0x0789)) << "straddles the limit";
  EXPECT_FALSE(WriteWindowWord(m, selector, 0x4000, 0x0789));
  const uint16_t words[3] = {1, 2, 3};
  // The offset is wider than 16 bits and must not wrap to 0, where the store would be accepted.
  // The result counts the words stored, and the run stops at its first refusal, so three words
  // leave one fault.
  EXPECT_EQ(WriteWindowWords(m, selector, 0x10000, words, 3), 0u);
  EXPECT_EQ(m.board.wordsReceived, 2u) << "refused stores never reach the board";
  EXPECT_EQ(m.faults.faults, (std::vector<MachineFault>{{FaultKind::WindowWriteBeyondLimit, 0x3FFF},
                                                        {FaultKind::WindowWriteBeyondLimit, 0x4000},
                                                        {FaultKind::WindowWriteBeyondLimit, 0x10000}}));

  // FreeSelector returns 0 on success and the selector itself on failure.
  EXPECT_EQ(FreeSelector(m, selector), 0);
  EXPECT_EQ(CountLive(m).selectors, 0u);
  // Cleared so that the last comparison covers only the use after the free.
  m.faults.faults.clear();
  EXPECT_FALSE(WriteWindowWord(m, selector, 0, 1)) << "a freed selector is gone";
  EXPECT_EQ(FreeSelector(m, selector), selector);
  EXPECT_EQ(m.faults.faults, (std::vector<MachineFault>{{FaultKind::WindowWriteBadSelector, selector},
                                                        {FaultKind::SelectorUnknown, selector}}));
}

TEST(FrameBufferWindow, RealModeSegmentIsSharedAndNeverFreed) {
  Machine m(BoardAt(0xD0000));
  // The segment is the address divided by 16, 0xD0000 >> 4 = 0xD000. Asking again gives the same
  // selector, so it has no single owner who could free it.
  const DpmiResult first = DpmiSegmentToDescriptor(m, 0xD000);
  const DpmiResult again = DpmiSegmentToDescriptor(m, 0xD000);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(again.value, first.value);
  const auto selector = static_cast<uint16_t>(first.value);

  ChangeRegister(m, 21, 0xFF, 0x20);
  EXPECT_TRUE(WriteWindowWord(m, selector, 0x3FFE, 7));
  // The segment's limit is 64 KB, but only the board's 16 KB are there.
  EXPECT_FALSE(WriteWindowWord(m, selector, 0x4000, 7));
  EXPECT_EQ(FreeSelector(m, selector), selector);
  // An unbacked store is recorded with its linear address, 0xD0000 + 0x4000, whereas a store
  // beyond the limit is recorded with its offset.
  EXPECT_EQ(m.faults.faults, (std::vector<MachineFault>{{FaultKind::WindowWriteUnbacked, 0xD4000},
                                                        {FaultKind::FreeRealModeSelector, selector}}));
  EXPECT_EQ(CountLive(m).selectors, 0u) << "a segment's selector is not a leak";
  EXPECT_TRUE(WriteWindowWord(m, selector, 0, 7)) << "the refused free left it usable";
}

TEST(FrameBufferWindow, StoresOutsideTheBoardAreRefused) {
  struct Case {
    const char* name;
    bool present;
    bool setLimit;
    uint32_t offset;
    uint32_t expectedLinearOffset;  // of the unbacked address, from the mapping's start
  };
  const Case cases[] = {
      {"limit left at the template's 64 KB", true, false, 0x5000, 0x5000},
      {"board absent", false, true, 0, 0},
  };
  for (const Case& c : cases) {
    MachineDescription description;
    description.board.present = c.present;
    Machine m(description);
    const DpmiResult linear = DpmiMapPhysicalAddress(m, 0xE00000, 0x10000);
    const uint16_t selector = AllocSelector(m, 0x0127);
    SetSelectorBase(m, selector, linear.value);
    // Without this call offset 0x5000 passes the 64 KB limit but lies past the board's 16 KB, so
    // the fault is an unbacked store and not a limit violation. With the board absent, the calls
    // up to here record no fault; only the store does.
    if (c.setLimit) DpmiSetSegmentLimit(m, selector, 0x3FFF);
    EXPECT_FALSE(WriteWindowWord(m, selector, c.offset, 1)) << c.name;
    EXPECT_EQ(m.faults.faults,
              (std::vector<MachineFault>{{FaultKind::WindowWriteUnbacked, linear.value + c.expectedLinearOffset}}))
        << c.name;
  }
  Machine m;
  const uint16_t selector = AllocSelector(m, 0x0127);  // base 0: the interrupt table
  EXPECT_FALSE(WriteWindowWord(m, selector, 0, 1));
  EXPECT_EQ(m.board.wordsReceived, 0u);
}

TEST(FrameBufferWindow, DpmiRefusesWhatItCannotMap) {
  Machine m;
  EXPECT_EQ(DpmiMapPhysicalAddress(m, 0xD0000, 0x3FFF).error, kDpmiInvalidValue) << "below 1 MB";
  EXPECT_EQ(DpmiMapPhysicalAddress(m, 0xE00000, 0).error, kDpmiInvalidValue);
  // The end, 0xFFFFF000 + 0x2000, is 0x100001000. Computed in 32 bits it would shrink to 0x1000
  // and look valid.
  EXPECT_EQ(DpmiMapPhysicalAddress(m, 0xFFFFF000, 0x2000).error, kDpmiInvalidValue) << "wraps past 4 GB";
  EXPECT_EQ(DpmiSetSegmentLimit(m, 0x0127, 0x3FFF).error, kDpmiInvalidSelector);
  const uint16_t selector = AllocSelector(m, 0);
  // Limits above 1 MB count in 4 KB pages, so their low twelve bits must all be set. 0x123FFF
  // would meet that, 0x123456 doesn't.
  EXPECT_EQ(DpmiSetSegmentLimit(m, selector, 0x123456).error, kDpmiInvalidValue) << "not page-granular";
  EXPECT_EQ(SetSelectorBase(m, 0x0127, 0), 0);
}

TEST(FrameBufferWindow, EachServiceCanBeMadeToFailOnce) {
  struct Case {
    Service service;
    const char* name;
  };
  const Case cases[] = {
      {Service::DpmiMapPhysicalAddress, "0x0800"},
      {Service::AllocSelector, "AllocSelector"},
      {Service::SetSelectorBase, "SetSelectorBase"},
      {Service::DpmiSetSegmentLimit, "0x0008"},
  };
  for (const Case& c : cases) {
    Machine m;
    FailAfter(m.failures, c.service, 0);
    // The four calls run on without checks in between, to show how one failure spreads to the next
    // calls.
    const DpmiResult linear = DpmiMapPhysicalAddress(m, 0xE00000, 0x3FFF);
    const uint16_t selector = AllocSelector(m, 0x0127);
    const uint16_t based = SetSelectorBase(m, selector, linear.value);
    const DpmiResult limited = DpmiSetSegmentLimit(m, selector, 0x3FFF);
    EXPECT_EQ(!linear.ok, c.service == Service::DpmiMapPhysicalAddress) << c.name;
    EXPECT_EQ(linear.error, c.service == Service::DpmiMapPhysicalAddress ? kDpmiLinearMemoryUnavailable : 0) << c.name;
    EXPECT_EQ(selector == 0, c.service == Service::AllocSelector) << c.name;
    // Selector 0, left by a failed AllocSelector, makes both later calls fail too. A failed
    // mapping doesn't: the base is then still accepted.
    EXPECT_EQ(based == 0, c.service == Service::SetSelectorBase || selector == 0) << c.name;
    EXPECT_EQ(!limited.ok, c.service == Service::DpmiSetSegmentLimit || selector == 0) << c.name;
    // MapWindow goes through the services again and would return 0 if the mapping or the
    // allocation were still failing.
    EXPECT_NE(MapWindow(m), 0) << c.name << ": only one call was to fail";
  }
  Machine m(BoardAt(0xD0000));
  // The count is the number of calls let through first: with 1, the first succeeds, the second
  // fails and the third succeeds again.
  FailAfter(m.failures, Service::DpmiSegmentToDescriptor, 1);
  EXPECT_TRUE(DpmiSegmentToDescriptor(m, 0xD000).ok);
  EXPECT_EQ(DpmiSegmentToDescriptor(m, 0xD000).error, kDpmiDescriptorUnavailable) << "the second call fails";
  EXPECT_TRUE(DpmiSegmentToDescriptor(m, 0xD000).ok);

  const uint16_t selector = AllocSelector(m, 0);
  FailAfter(m.failures, Service::FreeSelector, 0);
  EXPECT_EQ(FreeSelector(m, selector), selector);
  EXPECT_EQ(CountLive(m).selectors, 1u) << "a failed free leaves the selector live";
}

TEST(FrameBufferWindow, WindowWritesCanBeRecordedWithTheirOffsets) {
  Machine m;
  const uint16_t selector = MapWindow(m);
  ChangeRegister(m, 21, 0xFF, 0x20);
  // Must be set before the stores that are to be recorded.
  m.trace.recordWindowWrites = true;
  for (uint16_t offset = 0; offset < 8; offset += 2) WriteWindowWord(m, selector, offset, offset);
  const uint16_t row[2] = {0x0A80, 0xA082};
  // Each word of a run goes to the same offset; it doesn't advance. That is how a whole frame can
  // be streamed through offset 0.
  WriteWindowWords(m, selector, 0, row, 2);
  EXPECT_EQ(m.trace.windowWrites, (std::vector<WindowWrite>{{selector, 0, 0},
                                                            {selector, 2, 2},
                                                            {selector, 4, 4},
                                                            {selector, 6, 6},
                                                            {selector, 0, 0x0A80},
                                                            {selector, 0, 0xA082}}));
}

TEST(Interrupts, MaskingIsTracedAroundTheRowWrites) {
  Machine m;
  EXPECT_TRUE(m.cpu.interruptsEnabled);
  DisableInterrupts(m);
  EXPECT_FALSE(m.cpu.interruptsEnabled);
  // One 16-bit write carries index and value: the low byte 0x15 selects register 21, the high byte
  // 0x20 is stored in it.
  PortOut16(m, 0x2AD, 0x2015);
  PortOut16(m, 0x2AD, 0x0015);
  EnableInterrupts(m);
  EXPECT_TRUE(m.cpu.interruptsEnabled);
  EXPECT_EQ(m.cpu.interruptsDisabledCount, 1u);
  EXPECT_EQ(m.cpu.interruptsEnabledCount, 1u);
  // Each port write leaves two entries, the raw write and the register change it caused. Both
  // pairs must lie between cli and sti.
  EXPECT_EQ(Describe(m.trace.events), (std::vector<std::string>{"cli", "out16 0x02AD 0x2015", "reg 21 = 0x20",
                                                                "out16 0x02AD 0x0015", "reg 21 = 0x00", "sti"}));
}

}  // namespace
