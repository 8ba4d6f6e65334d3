// The board connection that DrawBegin makes: the board driver's calls, the
// frame-buffer window, and what happens when the board is absent, the window
// cannot be mapped or the upload table cannot be had.
#include "tests/overlay/overlay_fixture.h"

namespace overlay_test {
namespace {

using Lines = std::vector<std::string>;

// Runs DrawBegin against a simulated PC and checks the trace it leaves: which board calls were
// made and in what order, which selectors exist, and how many words reached the board. Fit sets up
// the machine, OpenDraw gives an instance, and Begin, DrawFrame and Close take it through a
// sequence. Failures are arranged after Fit and before Begin, because the connection, the window
// and the upload table are all made inside Begin. Mark notes a place in the trace so that later
// checks see only what came after it.
constexpr DWORD kFirstId = 1000;

class BoardConnectionTest : public OverlayTest {
 protected:
  Frame frame_{kZyuv, kBitCountTruncated, 64, 16};
  // The board receives one word per pixel, so a 64 x 16 frame adds 1024 to wordsReceived, which
  // keeps a running total.
  static constexpr size_t kFrameWords = 64 * 16;
};

TEST_F(BoardConnectionTest, TheFirstBeginOpensTheBoardAndLaterOnesUseTheConnection) {
  Fit();
  vfw::Compressor* ic = OpenDraw(kFirstId);
  ASSERT_EQ(Begin(ic, frame_), ICERR_OK);
  // The order is part of the check. The owner entry is the instance's id, 1000 = 0x3E8, and it
  // comes last, after the board has been opened and set up.
  EXPECT_EQ(Steps(), (Lines{"board 1", "board 36 (0)", "board 74", "reg 21 = 0x20", "board 7", "owner 0x3E8"}));
  EXPECT_EQ(pc_->trace.events.at(3).number, 0x2AD) << "the first register access uses the reported port";

  const size_t mark = Mark();
  ASSERT_EQ(Begin(ic, frame_), ICERR_OK);
  EXPECT_EQ(BoardCalls(mark), std::vector<uint16_t>{});
  // Two Begins need two Ends. The first End only lowers the count from 2 to 1, and the second
  // releases the handle and everything else that is live.
  EXPECT_EQ(vfw::ICDrawEnd(ic), ICERR_OK);
  EXPECT_EQ(pc_->library.openHandles.size(), 1u) << "the connection lasts until the count is back to 0";
  EXPECT_EQ(vfw::ICDrawEnd(ic), ICERR_OK);
  EXPECT_EQ(machine::CountLive(*pc_), machine::LiveCounts{});
}

TEST_F(BoardConnectionTest, TheWindowIsMappedAboveOneMegabyteAndASegmentBelow) {
  struct Case {
    uint32_t address;
    bool realMode;
  };
  // 0x100000 is exactly one megabyte and must already take the mapped path, with a 16 KB limit
  // (0x3FFF). 0xD0000 lies below it and is reached as a real-mode segment with the full 64 KB
  // limit.
  for (const Case c : {Case{0xE00000, false}, Case{0x100000, false}, Case{0xD0000, true}}) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.address);
    machine::MachineDescription description;
    description.board.memoryAddress = c.address;
    Fit(description);
    vfw::Compressor* ic = OpenDraw();
    ASSERT_EQ(Begin(ic, frame_), ICERR_OK);
    ASSERT_EQ(pc_->memory.selectors.size(), 1u);
    const machine::Descriptor& window = pc_->memory.selectors.begin()->second;
    EXPECT_EQ(window.realMode, c.realMode);
    EXPECT_EQ(window.limit, c.realMode ? 0xFFFFu : 0x3FFFu);
    // The base is pinned down only for the segment, where it must equal the address. A mapped
    // window's base is compared with itself, since the linear address is the mapping's choice.
    EXPECT_EQ(window.base, c.realMode ? c.address : window.base);
    ASSERT_EQ(DrawFrame(ic, frame_), ICERR_OK);
    EXPECT_EQ(pc_->board.wordsReceived, kFrameWords);
    Close(ic);
    EXPECT_EQ(machine::LiveSelectors(*pc_), 0u);
    EXPECT_EQ(pc_->faults.faults, std::vector<machine::MachineFault>{}) << "the segment's selector is not freed";
  }
}

TEST_F(BoardConnectionTest, WithoutTheBoardNothingIsDrawnAndDrawingIsNoLongerOffered) {
  for (const bool attached : {true, false}) {
    SCOPED_TRACE(attached ? "a PC without the board" : "no machine attached");
    machine::MachineDescription description;
    description.board.present = false;
    Fit(description);
    // Detaching comes after Fit, so both rounds start from the same setup. The instance must then
    // report the same results with no machine as with a missing board.
    if (!attached) hosted::AttachMachine(nullptr);
    vfw::Compressor* ic = OpenDraw();
    // The absence is found only by Begin. Until then the query and the info flags still offer
    // drawing; the failed Begin withdraws both.
    EXPECT_EQ(vfw::ICDrawQuery(ic, frame_.Header()), ICERR_OK);
    EXPECT_EQ(InfoFlags(ic), VIDCF_DRAW);
    EXPECT_EQ(Begin(ic, frame_), ICERR_BADFORMAT);
    EXPECT_EQ(vfw::ICDrawQuery(ic, frame_.Header()), ICERR_BADFORMAT);
    EXPECT_EQ(InfoFlags(ic), 0u);
    EXPECT_EQ(DrawFrame(ic, frame_), ICERR_ERROR);
    EXPECT_EQ(vfw::ICDrawEnd(ic), ICERR_ERROR);
    if (attached) {
      EXPECT_EQ(BoardCalls(), std::vector<uint16_t>{1});
    }
    Close(ic);
  }
}

TEST_F(BoardConnectionTest, AWindowThatCannotBeMappedLeavesTheOverlayWithoutFrames) {
  struct Case {
    const char* name;
    machine::Service service;
    uint32_t address;
  };
  // The address selects the path on which the named service is used: 0xE00000 needs the physical
  // mapping and a selector built step by step, while 0xD0000 needs only the segment's descriptor.
  const Case cases[] = {
      {"DPMI 0x0800", machine::Service::DpmiMapPhysicalAddress, 0xE00000},
      {"AllocSelector", machine::Service::AllocSelector, 0xE00000},
      {"SetSelectorBase", machine::Service::SetSelectorBase, 0xE00000},
      {"DPMI 0x0008", machine::Service::DpmiSetSegmentLimit, 0xE00000},
      {"DPMI 0x0002", machine::Service::DpmiSegmentToDescriptor, 0xD0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine::MachineDescription description;
    description.board.memoryAddress = c.address;
    Fit(description);
    machine::FailAfter(pc_->failures, c.service, 0);
    vfw::Compressor* ic = OpenDraw();
    // Begin succeeds although the window is missing. The frame is then accepted and the overlay
    // programmed, but no pixel words are sent.
    ASSERT_EQ(Begin(ic, frame_), ICERR_OK);
    EXPECT_EQ(machine::LiveSelectors(*pc_), 0u) << "a half-made selector is not kept";
    const size_t mark = Mark();
    ASSERT_EQ(DrawFrame(ic, frame_), ICERR_OK);
    EXPECT_EQ(BoardCalls(mark), (std::vector<uint16_t>{2, 30, 36, 14})) << "the window and key are programmed";
    EXPECT_EQ(pc_->board.wordsReceived, 0u);
    EXPECT_EQ(pc_->faults.faults, std::vector<machine::MachineFault>{}) << "no store through a bad selector";
    Close(ic);
    EXPECT_EQ(machine::CountLive(*pc_), machine::LiveCounts{});
  }
}

TEST_F(BoardConnectionTest, WithoutTheTableTheConnectionIsClosedAgainAndNothingLeaks) {
  Fit();
  vfw::Compressor* ic = OpenDraw();
  // Counted after OpenDraw, so that the instance's own blocks belong to the baseline and only what
  // the failed Begin leaves behind would show.
  const size_t blocks = hosted::LiveGlobalBlocks();
  hosted::FailGlobalAllocationAt(1);
  EXPECT_EQ(Begin(ic, frame_), ICERR_BADFORMAT);
  // The same calls as a successful Begin, followed by 3, which closes the connection again.
  EXPECT_EQ(BoardCalls(), (std::vector<uint16_t>{1, 36, 74, 7, 3}));
  EXPECT_EQ(machine::CountLive(*pc_), machine::LiveCounts{}) << "selector, brush and board handle released";
  EXPECT_EQ(hosted::LiveGlobalBlocks(), blocks);
  EXPECT_EQ(vfw::ICDrawEnd(ic), ICERR_ERROR) << "no sequence was begun";

  const size_t mark = Mark();
  ASSERT_EQ(Begin(ic, frame_), ICERR_OK) << "the next DrawBegin opens a new connection";
  EXPECT_EQ(BoardCalls(mark), (std::vector<uint16_t>{1, 36, 74, 7}));
  ASSERT_EQ(DrawFrame(ic, frame_), ICERR_OK);
  EXPECT_EQ(pc_->board.wordsReceived, kFrameWords);
}

TEST_F(BoardConnectionTest, TheKeyIsTheValueTheDisplayHoldsForMagenta) {
  struct Case {
    const char* name;
    machine::DisplayMode mode;
    bool colourInfoSetsBit15;
    DWORD key;
  };
  // Magenta is full red and blue without green. In 5-5-5 that is 31 << 10 | 31 = 0x7C1F, and bit
  // 15 from ColorInfo must not get into the key. In 5-6-5 it is 0xF81F, expected here
  // sign-extended to 32 bits. In 6-6-4 it is 63 << 10 | 15 = 0xFC0F. The palette modes use an
  // index.
  const Case cases[] = {
      {"16 colours", machine::DisplayMode::Palette4, false, 13},
      {"256 colours", machine::DisplayMode::Palette8, false, 253},
      {"5-5-5", machine::DisplayMode::Rgb555, false, 0x7C1F},
      {"5-5-5 with bit 15 from ColorInfo", machine::DisplayMode::Rgb555, true, 0x7C1F},
      {"5-6-5", machine::DisplayMode::Rgb565, false, 0xFFFFF81F},
      {"6-6-4", machine::DisplayMode::Rgb664, false, 0xFC0F},
      {"24 bits", machine::DisplayMode::Rgb24, false, 0xFF00FF},
      {"32 bits", machine::DisplayMode::Rgb32, false, 0xFF00FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine::MachineDescription description;
    description.display.mode = c.mode;
    description.display.colourInfoSetsBit15 = c.colourInfoSetsBit15;
    Fit(description);
    vfw::Compressor* ic = OpenDraw();
    ASSERT_EQ(Begin(ic, frame_), ICERR_OK);
    ASSERT_EQ(DrawFrame(ic, frame_), ICERR_OK);
    EXPECT_TRUE(pc_->board.overlay.keySet);
    EXPECT_EQ(pc_->board.overlay.key, c.key);
    // The key can have bits that a pixel lacks, so both sides are cut to the pixel's width:
    // 0xFFFFF81F has to match a stored 0xF81F.
    const uint32_t mask = machine::PixelMask(c.mode);
    EXPECT_EQ(machine::PixelAt(pc_->display, 110, 70) & mask, c.key & mask) << "the painted key matches";
    Close(ic);
  }
}

}  // namespace
}  // namespace overlay_test
