// The board driver library and the draw arbiter, called in the orders the
// driver uses, and what they give back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/machine/machine_test_support.h"

namespace {

using namespace machine_test;

// Runs the board library's calls and the arbiter's owner record against a simulated Machine, with
// no real hardware. A connection starts with an open that yields a handle, later calls pass that
// handle with a function number and a block, and close ends it. The tests compare what comes back
// in the block with the board's state, the recorded faults and the trace of calls. Each test
// builds its own Machine, so handles, faults and traces do not carry over between tests.
TEST(BoardLibrary, ConnectionGivesHandlePortAndAddressInDrawInitializeOrder) {
  Machine m;
  uint32_t handle = 0;
  ASSERT_EQ(BoardDriverCall(m, 0, kBoardOpen, &handle), kBoardOk);
  EXPECT_NE(handle, 0u);
  CallWord(m, handle, kBoardOverlayDisplay, 0);

  uint8_t resources[sizeof(BoardResourcesBlock)];
  // Filling the block with a known byte first makes a stray write visible: only bytes 6 and 7, the
  // port, may differ afterwards.
  std::memset(resources, kSentinel, sizeof resources);
  EXPECT_EQ(BoardDriverCall(m, handle, kBoardResources, resources), kBoardOk);
  for (size_t i = 0; i < sizeof resources; ++i) {
    if (i == 6 || i == 7) continue;
    EXPECT_EQ(resources[i], kSentinel) << "byte " << i << " of the resources block was written";
  }
  // The port is stored low byte first: 0xAD at offset 6 and 0x02 at offset 7 give 0x2AD.
  EXPECT_EQ(resources[6] | resources[7] << 8, 0x2AD);

  uint32_t address = 0;
  EXPECT_EQ(BoardDriverCall(m, handle, kBoardMemoryAddress, &address), kBoardOk);
  EXPECT_EQ(address, 0xE00000u);

  // The literal numbers pin the function codes as well as the order: open, overlay display,
  // resources, memory address.
  EXPECT_EQ(BoardCallCodes(m.trace), (std::vector<uint16_t>{1, 36, 74, 7}));
  const std::vector<TraceEvent> calls = EventsOf(m.trace, TraceKind::BoardCall);
  EXPECT_EQ(calls[0].handle, 0u) << "open is called with handle 0";
  EXPECT_EQ(calls[1].handle, handle);
  EXPECT_FALSE(m.board.overlay.displayOn);
  EXPECT_TRUE(m.faults.faults.empty());
}

TEST(BoardLibrary, ReportsTheJumperedResourcesOfEachMachine) {
  struct Case {
    const char* name;
    uint16_t port;
    uint8_t interrupt;
    uint32_t memory;
  };
  // The addresses lie on both sides of 1 MB and above 16 MB. The last one needs more than 24 bits:
  // cut to 24, 0x1100000 would read as 0x100000, the address of the case before it.
  const Case cases[] = {
      {"default", 0x2AD, 10, 0xE00000},
      {"segment below 1 MB", 0x300, 5, 0xD0000},
      {"exactly 1 MB", 0x2AD, 15, 0x100000},
      {"17 MB", 0x2A0, 11, 0x1100000},
  };
  for (const Case& c : cases) {
    MachineDescription description;
    description.board.port = c.port;
    description.board.interrupt = c.interrupt;
    description.board.memoryAddress = c.memory;
    Machine m(description);
    // DriverConfigure's order: 1, 36 (0), 74, 7, 51, 3.
    const uint32_t handle = OpenBoard(m);
    CallWord(m, handle, kBoardOverlayDisplay, 0);
    BoardResourcesBlock resources{};
    BoardDriverCall(m, handle, kBoardResources, &resources);
    uint32_t address = 0;
    BoardDriverCall(m, handle, kBoardMemoryAddress, &address);
    uint16_t interrupt = 0xFF00;  // the high byte is the library's to fill
    BoardDriverCall(m, handle, kBoardInterruptNumber, &interrupt);
    // Close takes no block, so a null pointer is valid here, unlike for the functions that fill or
    // read one.
    EXPECT_EQ(BoardDriverCall(m, handle, kBoardClose, nullptr), kBoardOk) << c.name;

    EXPECT_NE(handle, 0u) << c.name;
    EXPECT_EQ(resources.basePort, c.port) << c.name;
    EXPECT_EQ(address, c.memory) << c.name;
    EXPECT_EQ(interrupt & 0xFF, c.interrupt) << c.name;
    EXPECT_EQ(BoardCallCodes(m.trace), (std::vector<uint16_t>{1, 36, 74, 7, 51, 3})) << c.name;
    // After the close nothing may stay live; a handle left open would show up in boardHandles.
    EXPECT_EQ(CountLive(m), LiveCounts{}) << c.name;
  }
}

TEST(BoardLibrary, AbsentBoardCannotBeOpenedAndItsPortsFloat) {
  MachineDescription description;
  description.board.present = false;
  Machine m(description);
  // The odd starting value tells an untouched handle from one that was set to zero.
  uint32_t handle = 0x88888888;
  EXPECT_NE(BoardDriverCall(m, 0, kBoardOpen, &handle), kBoardOk);
  EXPECT_EQ(handle, 0x88888888u) << "a failed open must not hand out a handle";
  // 0x2AE is the second of the two ports at base 0x2AD; with no board to answer, the read gives
  // all ones.
  EXPECT_EQ(PortIn8(m, 0x2AE), 0xFF);
  EXPECT_EQ(CountLive(m).boardHandles, 0u);
}

TEST(BoardLibrary, ClosedOrForeignHandlesAreRefusedAndReported) {
  Machine m;
  const uint32_t first = OpenBoard(m);
  const uint32_t second = OpenBoard(m);
  EXPECT_NE(first, second) << "a second connection (the probe during playback) gets its own handle";
  BoardDriverCall(m, second, kBoardClose, nullptr);

  uint32_t address = 0;
  EXPECT_EQ(BoardDriverCall(m, second, kBoardMemoryAddress, &address), kBoardBadHandle);
  // The refused call must not write its block, so the address keeps its initial zero.
  EXPECT_EQ(address, 0u);
  EXPECT_EQ(BoardDriverCall(m, first, kBoardMemoryAddress, &address), kBoardOk)
      << "closing one connection leaves the other usable";
  EXPECT_EQ(BoardDriverCall(m, 0x1234, kBoardClose, nullptr), kBoardBadHandle);
  // Faults are kept in call order, each with the offending handle; the successful call on the
  // first handle between them adds none.
  EXPECT_EQ(m.faults.faults, (std::vector<MachineFault>{{FaultKind::BoardCallBadHandle, second},
                                                        {FaultKind::BoardCallBadHandle, 0x1234}}));
  EXPECT_EQ(CountLive(m).boardHandles, 1u);
}

TEST(BoardLibrary, MissingBlocksAndUnknownFunctionsAreRefusedAndReported) {
  Machine m;
  const uint32_t handle = OpenBoard(m);
  // Open is left out because it is called with handle 0 and is checked separately below; close is
  // left out because it accepts a null block.
  const uint16_t needBlocks[] = {kBoardOverlayGeometry, kBoardMemoryAddress,  kBoardAfterDisplayOn,  kBoardFullScreen,
                                 kBoardColourKey,       kBoardOverlayDisplay, kBoardInterruptNumber, kBoardResources};
  for (uint16_t function : needBlocks) {
    // Clearing the list each round lets the comparison below demand exactly one fault, the one for
    // this function.
    m.faults.faults.clear();
    EXPECT_EQ(BoardDriverCall(m, handle, function, nullptr), kBoardBadBlock) << "function " << function;
    EXPECT_EQ(m.faults.faults, (std::vector<MachineFault>{{FaultKind::BoardCallNullBlock, function}}))
        << "function " << function;
  }
  m.faults.faults.clear();
  EXPECT_EQ(BoardDriverCall(m, 0, kBoardOpen, nullptr), kBoardBadBlock);
  uint16_t word = 0;
  // The handle and the block are both good here, so the function number is the only reason to
  // refuse.
  EXPECT_EQ(BoardDriverCall(m, handle, 99, &word), kBoardUnknownFunction);
  EXPECT_EQ(m.faults.faults, (std::vector<MachineFault>{{FaultKind::BoardCallNullBlock, kBoardOpen},
                                                        {FaultKind::BoardCallUnknownFunction, 99}}));
}

TEST(BoardLibrary, OverlayProgrammingThenMoveOnlyKeepsTheOtherRectangles) {
  Machine m;
  const uint32_t handle = OpenBoard(m);
  // AR_DrawWindows' first programming: 2 (mask 15), 30, 36 (1), 14 (0).
  OverlayGeometry first{15, {0, 0, 320, 240}, {0, 0, 320, 240}, {0, 0, 320, 240}, {110, 70, 320, 240}};
  BoardDriverCall(m, handle, kBoardOverlayGeometry, &first);
  ColourKeyBlock key = MakeColourKeyBlock(0xFFFFF81F);
  BoardDriverCall(m, handle, kBoardColourKey, &key);
  CallWord(m, handle, kBoardOverlayDisplay, 1);
  CallWord(m, handle, kBoardAfterDisplayOn, 0);
  // A later call moves the window; offsets 2 to 25 carry nothing defined.
  OverlayGeometry move;
  std::memset(static_cast<void*>(&move), kSentinel, sizeof move);  // undefined bytes
  // Each mask bit selects one rectangle: 15 is 1 + 2 + 4 + 8, all four, while 8 is the screen
  // rectangle alone. The mask fills bytes 0 and 1 and the three unselected rectangles 8 bytes
  // each, 2 to 25, so the sentinel lies exactly where the library must not look.
  move.fieldMask = 8;
  move.screenRect = {200, 100, 320, 240};
  BoardDriverCall(m, handle, kBoardOverlayGeometry, &move);

  const OverlayState& overlay = m.board.overlay;
  // Had the move ignored its mask, these three rectangles would now hold sentinel bytes instead of
  // the first programming's values.
  EXPECT_EQ(overlay.frameRectA, (Rect{0, 0, 320, 240}));
  EXPECT_EQ(overlay.frameRectB, (Rect{0, 0, 320, 240}));
  EXPECT_EQ(overlay.sourceRect, (Rect{0, 0, 320, 240}));
  EXPECT_EQ(overlay.screenRect, (Rect{200, 100, 320, 240}));
  EXPECT_TRUE(overlay.keySet);
  EXPECT_EQ(overlay.key, 0xFFFFF81Fu);
  EXPECT_TRUE(overlay.displayOn);
  EXPECT_EQ(BoardCallCodes(m.trace), (std::vector<uint16_t>{1, 2, 30, 36, 14, 2}));

  // The trace keeps each block as the call saw it.
  const std::vector<TraceEvent> calls = EventsOf(m.trace, TraceKind::BoardCall);
  // Index 0 is the open, so the first programming is call 1 and the move is call 5. The board has
  // since moved to 200,100, but the recorded block must still show 110,70.
  EXPECT_EQ(BlockOf<OverlayGeometry>(calls[1]).fieldMask, 15);
  EXPECT_EQ(BlockOf<OverlayGeometry>(calls[1]).screenRect, (Rect{110, 70, 320, 240}));
  EXPECT_EQ(KeyOf(BlockOf<ColourKeyBlock>(calls[2])), 0xFFFFF81Fu);
  // The block is printed as bytes in memory order, so the word 1 appears as 01 00; the number
  // after the arrow is the call's result.
  EXPECT_EQ(Describe(calls[3]), "board 36 [01 00] -> 0");
  EXPECT_EQ(BlockOf<OverlayGeometry>(calls[5]).fieldMask, 8);
}

TEST(BoardLibrary, FullScreenSwitchAndDisplayOff) {
  Machine m;
  const uint32_t handle = OpenBoard(m);
  // This word works the other way round from the overlay display's, where 1 switches on and 0
  // switches off.
  CallWord(m, handle, kBoardFullScreen, 0);
  EXPECT_TRUE(m.board.overlay.fullScreen) << "word 0 starts full-screen video";
  CallWord(m, handle, kBoardFullScreen, 1);
  EXPECT_FALSE(m.board.overlay.fullScreen) << "word 1 returns to the keyed window";
  CallWord(m, handle, kBoardOverlayDisplay, 1);
  CallWord(m, handle, kBoardOverlayDisplay, 0);
  EXPECT_FALSE(m.board.overlay.displayOn);
}

TEST(BoardLibrary, InjectedFailuresLeaveBlocksAndStateAlone) {
  Machine m;
  // The count is how many calls still succeed before the failure: 0 makes the very next open fail.
  FailBoardFunctionAfter(m.failures, kBoardOpen, 0);
  uint32_t handle = 0x88888888;
  EXPECT_EQ(BoardDriverCall(m, 0, kBoardOpen, &handle), kBoardFailed);
  EXPECT_EQ(handle, 0x88888888u);
  handle = OpenBoard(m);
  EXPECT_NE(handle, 0u) << "only the next open was to fail";

  // Here one call passes and, with kEveryCall, each later one fails; without that argument only a
  // single call fails, as with the open above.
  FailBoardFunctionAfter(m.failures, kBoardMemoryAddress, 1, kEveryCall);
  uint32_t address = 0;
  EXPECT_EQ(BoardDriverCall(m, handle, kBoardMemoryAddress, &address), kBoardOk);
  for (int i = 0; i < 3; ++i) {
    // The successful call stored a real address, so the marker is set again to show that a failing
    // call writes nothing.
    address = 0x88888888;
    EXPECT_EQ(BoardDriverCall(m, handle, kBoardMemoryAddress, &address), kBoardFailed) << "call " << i;
    EXPECT_EQ(address, 0x88888888u);
  }
  EXPECT_TRUE(m.faults.faults.empty()) << "an injected failure is not the caller's fault";
}

TEST(Arbiter, OneOwnerRecordSeenByEveryCaller) {
  Machine m;
  // An owner of 0 means nobody holds the draw; this is also how a new machine starts.
  EXPECT_EQ(AR_GetDrawInstance(m), 0u);
  AR_SetDrawInstance(m, 0x00070001, 0);
  EXPECT_EQ(AR_GetDrawInstance(m), 0x00070001u);
  EXPECT_EQ(AR_GetDrawInstance(m), 0x00070001u) << "a take lasts until it is given up";
  EXPECT_EQ(AR_GetLastWindow(m), 0);
  // A second take simply replaces the first owner and window, with no release needed in between.
  AR_SetDrawInstance(m, 0x00090002, 0x0234);
  EXPECT_EQ(AR_GetLastWindow(m), 0x0234);
  // Setting owner 0 is how a take is given up.
  AR_SetDrawInstance(m, 0, 0);
  EXPECT_EQ(AR_GetDrawInstance(m), 0u);

  Machine other;
  AR_SetDrawInstance(other, 5, 0);
  EXPECT_EQ(AR_GetDrawInstance(m), 0u) << "each machine has its own record";

  // Reads are traced as well as writes, and the take of 5 is absent because it went to the other
  // machine's trace.
  EXPECT_EQ(Describe(m.trace.events),
            (std::vector<std::string>{"AR_GetDrawInstance -> 0x00000000", "AR_SetDrawInstance 0x00070001 0x0000",
                                      "AR_GetDrawInstance -> 0x00070001", "AR_GetDrawInstance -> 0x00070001",
                                      "AR_GetLastWindow -> 0x0000", "AR_SetDrawInstance 0x00090002 0x0234",
                                      "AR_GetLastWindow -> 0x0234", "AR_SetDrawInstance 0x00000000 0x0000",
                                      "AR_GetDrawInstance -> 0x00000000", "AR_GetDrawInstance -> 0x00000000"}));
}

}  // namespace
