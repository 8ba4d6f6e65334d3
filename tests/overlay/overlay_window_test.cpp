// Placing and programming the board's overlay window, read from the
// machine's trace: the first programming of a connection, moves, hiding and
// showing, full screen, the end of a sequence, and a board that hangs.
#include "driver/overlay/overlay_window.h"

#include "tests/overlay/overlay_fixture.h"

namespace overlay_test {
namespace {

using Lines = std::vector<std::string>;

// The register run of a first programming after the format registers.
Lines Geometry320x240AndStrobe() {
  // Width and height go in less one and low byte first: 319 is 0x013F, so registers 58 and 59 take
  // 0x3F and 0x01, and 239 is 0x00EF for registers 60 and 61. Register 151 then sees bit 7 rise
  // and fall, and the run ends by raising bit 7 of register 56, the register the driver polls
  // afterwards.
  return {"reg 58 = 0x3F",  "reg 59 = 0x01",  "reg 60 = 0xEF",  "reg 61 = 0x00", "reg 48 = 0x00",
          "reg 151 = 0x00", "reg 151 = 0x80", "reg 151 = 0x00", "reg 56 = 0x40", "reg 56 = 0xC0"};
}

// A first programming for a 320 x 240 Compressed frame shown at `screen`;
// register 57 reads back with its ready bit once a command has completed.
Lines FirstProgramming(const std::string& screen, const char* format = "reg 57 = 0x00") {
  // Order matters, as Steps keeps the trace's order. The key 0xFD is palette index 253, the value
  // the pixel checks look for. `format` is a parameter because the driver changes only some bits
  // of register 57, so a ready bit it reads back is written again as 0x80.
  Lines lines = {"reg 88 = 0x01",  "geometry 15 frame 320,240 source 0,0,320,240 screen " + screen,
                 "key 0x000000FD", "board 36 (1)",
                 "board 14 (0)",   "reg 48 = 0x80",
                 format,           "reg 150 = 0x18"};
  for (const std::string& line : Geometry320x240AndStrobe()) lines.push_back(line);
  return lines;
}

// `a` is taken by value, so appending never alters a shared constant such as kIdleAndClose.
Lines Concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The board put back to rest when the last sequence ends and nobody owns the overlay.
const Lines kIdleAndClose = {"reg 88 = 0x00",  "reg 48 = 0x80",  "reg 57 = 0x80",  "reg 150 = 0x19", "reg 48 = 0x00",
                             "reg 151 = 0x00", "reg 151 = 0x80", "reg 151 = 0x00", "reg 56 = 0x40",  "board 3"};

// Register reads get no line from Step, so polling can't be seen through Steps and is counted
// here; each comparison adds 0 or 1.
size_t ReadsOf(const machine::Machine& pc, size_t from, uint8_t index) {
  size_t reads = 0;
  for (size_t i = from; i < pc.trace.events.size(); ++i) {
    const machine::TraceEvent& e = pc.trace.events[i];
    reads += e.kind == machine::TraceKind::RegisterRead && e.number == index;
  }
  return reads;
}

class OverlayWindowTest : public OverlayTest {
 protected:
  // The base must run first: it resets the hosted system and installs the driver before Fit
  // attaches a machine to it.
  void SetUp() override {
    OverlayTest::SetUp();
    Fit();
  }
  Frame frame_{kZyuv, kBitCountCompressed, 320, 240};
  // Tells the driver that the window is visible. It carries no screen position: the same rectangle
  // is passed before and after a move, and the driver finds the new place from the window itself.
  const RECT shown_{0, 0, 400, 300};
};

TEST_F(OverlayWindowTest, FirstFrameProgramsEverythingAndLaterCallsOnlyMove) {
  vfw::Compressor* ic = OpenDraw();
  ASSERT_EQ(Begin(ic, frame_), ICERR_OK);
  // Taken after Begin, so that only what the first frame causes is compared.
  size_t mark = Mark();
  ASSERT_EQ(DrawFrame(ic, frame_), ICERR_OK);
  // Begin's destination (10, 20) inside a client area at (100, 50) gives 110,70 on the screen.
  // Register 21 comes first because the frame-buffer window is opened before the overlay is
  // programmed.
  EXPECT_EQ(Steps(mark), Concat({"reg 21 = 0x20"}, FirstProgramming("110,70,320,240")));
  EXPECT_GE(ReadsOf(*pc_, mark, 56), 3u) << "the driver waited for the command to finish";
  EXPECT_TRUE(pc_->board.ready) << "and for the board to report ready";

  mark = Mark();
  ASSERT_EQ(DrawFrame(ic, frame_), ICERR_OK);
  EXPECT_EQ(Steps(mark), Lines{"reg 21 = 0x20"}) << "a later frame only opens the window and uploads";

  // The new origin (200, 100) plus (10, 20) gives 210,120; field mask 8 shows that only the screen
  // rectangle is sent.
  machine::MoveWindow(*pc_, window_, {200, 100, 400, 300});
  mark = Mark();
  EXPECT_EQ(vfw::ICDrawWindow(ic, &shown_), ICERR_OK);
  EXPECT_EQ(Steps(mark), Lines{"geometry 8 screen 210,120,320,240"});
  // Step prints this call as "geometry", so the number itself is pinned here.
  EXPECT_EQ(BoardCalls(mark), std::vector<uint16_t>{2});
}

TEST_F(OverlayWindowTest, HidingSwitchesTheOverlayOffAndShowingProgramsItAgain) {
  vfw::Compressor* ic = OpenDraw();
  ASSERT_EQ(Begin(ic, frame_), ICERR_OK);
  ASSERT_EQ(DrawFrame(ic, frame_), ICERR_OK);
  size_t mark = Mark();
  // An empty rectangle is how the driver learns that the window is hidden.
  const RECT hidden{0, 0, 0, 0};
  EXPECT_EQ(vfw::ICDrawWindow(ic, &hidden), ICERR_OK);
  EXPECT_EQ(Steps(mark), Lines{"board 36 (0)"});
  EXPECT_FALSE(pc_->board.overlay.displayOn);

  // Windows repaints the window before it is shown again: the key is gone.
  machine::RepaintScreen(*pc_);
  // Marked after the repaint, so that only the driver's own steps are compared.
  mark = Mark();
  EXPECT_EQ(vfw::ICDrawWindow(ic, &shown_), ICERR_OK);
  // No register 21 line here, since ICDrawWindow uploads no frame. Register 57 is written as 0x80
  // because the ready bit of the first programming is still read back.
  EXPECT_EQ(Steps(mark), FirstProgramming("110,70,320,240", "reg 57 = 0x80"));
  EXPECT_TRUE(pc_->board.overlay.displayOn);
  EXPECT_EQ(machine::PixelAt(pc_->display, 110, 70), 253u) << "the key is painted again";
  // One pixel left of the destination keeps the client colour, so the painted key stops at the
  // edge.
  EXPECT_EQ(machine::PixelAt(pc_->display, 109, 70), machine::PhysicalColour(pc_->display, machine::kClientColour));
}

TEST_F(OverlayWindowTest, FullScreenCoversTheScreenWithoutAKey) {
  vfw::Compressor* ic = OpenDraw();
  ASSERT_EQ(Begin(ic, frame_, ICDRAW_FULLSCREEN), ICERR_OK);
  size_t mark = Mark();
  ASSERT_EQ(DrawFrame(ic, frame_), ICERR_OK);
  // The destination passed to Begin is ignored in favour of the whole 640 x 480 screen. The key is
  // still sent to the board, though none is painted, and board call 26 with 0 follows the complete
  // programming.
  EXPECT_EQ(Steps(mark), Concat(Concat({"reg 21 = 0x20"}, FirstProgramming("0,0,640,480")), {"board 26 (0)"}));
  EXPECT_EQ(machine::PixelAt(pc_->display, 110, 70), machine::PhysicalColour(pc_->display, machine::kClientColour))
      << "no key is painted";
  EXPECT_TRUE(pc_->board.overlay.fullScreen);

  mark = Mark();
  EXPECT_EQ(vfw::ICDrawEnd(ic), ICERR_OK);
  // Full screen is left first, with 1 in call 26, and the rectangle goes back to the window's
  // place. Only then is ownership given up and the board put to rest.
  EXPECT_EQ(Steps(mark), Concat({"board 26 (1)", "geometry 8 screen 110,70,320,240", "owner 0x0"}, kIdleAndClose));
  EXPECT_FALSE(pc_->board.overlay.fullScreen);
}

TEST_F(OverlayWindowTest, TheEndRestsTheBoardOnlyWhenNobodyOwnsTheOverlay) {
  struct Case {
    const char* name;
    DWORD otherOwner;
    Lines steps;
  };
  const Case cases[] = {
      {"no other owner", 0, Concat({"owner 0x0"}, kIdleAndClose)},
      {"another program owns the overlay", 0x999, {"board 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new machine for each case, so that neither registers nor owner carry over.
    Fit();
    vfw::Compressor* ic = OpenDraw();
    ASSERT_EQ(Begin(ic, frame_), ICERR_OK);
    ASSERT_EQ(DrawFrame(ic, frame_), ICERR_OK);
    // Set before the mark, so that the other program's own "owner 0x999" line stays out of the
    // expected steps.
    if (c.otherOwner != 0) machine::AR_SetDrawInstance(*pc_, c.otherOwner, 0);
    const size_t mark = Mark();
    EXPECT_EQ(vfw::ICDrawEnd(ic), ICERR_OK);
    // With a foreign owner only board call 3 may appear: resetting registers or the owner would
    // disturb the other program's picture.
    EXPECT_EQ(Steps(mark), c.steps);
    EXPECT_EQ(pc_->arbiter.drawInstance, c.otherOwner);
    EXPECT_EQ(machine::CountLive(*pc_), machine::LiveCounts{}) << "selector, brush and handle are all given back";
    // Closed before the next Fit replaces the machine, and taken off the list that TearDown
    // closes.
    Close(ic);
  }
}

TEST_F(OverlayWindowTest, TheInputFormatSetsRegisters57And150) {
  struct Case {
    DWORD compression;
    WORD bitCount;
    uint8_t before;
    uint8_t format;  // register 57
    uint8_t chroma;  // register 150
  };
  // Starting from all zeros and all ones shows which bits are set, cleared or kept. Register 57
  // changes its low two bits only: 0x7F becomes 0x7C for zyuv and 0x7D for RGB. In register 150
  // Compressed keeps the bits of 0x46 and sets 0x18, so 0xFF gives 0x5E; Truncated and Packed just
  // add 0x19; RGB keeps 0x46 and clears the rest.
  const Case cases[] = {
      {kZyuv, kBitCountCompressed, 0x00, 0x00, 0x18},
      {kZyuv, kBitCountCompressed, 0xFF, 0x7C, 0x5E},
      {kZyuv, kBitCountTruncated, 0x00, 0x00, 0x19},
      {kZyuv, kBitCountTruncated, 0xFF, 0x7C, 0xFF},
      {kZyuv, kBitCountPacked, 0xFF, 0x7C, 0xFF},
      {BI_RGB, 8, 0xFF, 0x7D, 0x46},
      {BI_RGB, 16, 0x00, 0x01, 0x00},
      {BI_RGB, 16, 0xFF, 0x7D, 0x46},
      {BI_RGB, 24, 0xFF, 0x7D, 0x46},
      {BI_RGB, 32, 0xFF, 0x7D, 0x46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "bit count " << c.bitCount << ", registers before 0x" << std::hex
                                      << unsigned{c.before});
    Fit();
    pc_->board.registers[57] = c.before & 0x7F;  // bit 7 is the board's status
    pc_->board.registers[150] = c.before;
    Frame frame(c.compression, c.bitCount, 64, 8);
    vfw::Compressor* ic = OpenDraw();
    ASSERT_EQ(Begin(ic, frame), ICERR_OK);
    ASSERT_EQ(DrawFrame(ic, frame), ICERR_OK);
    // Looked up in the simulated board directly, so the ready bit that a read by the driver would
    // show is not part of the expected value.
    EXPECT_EQ(pc_->board.registers[57], c.format);
    EXPECT_EQ(pc_->board.registers[150], c.chroma);
    Close(ic);
  }
}

TEST_F(OverlayWindowTest, AHungBoardLeavesTheWindowUnprogrammedAndTheNextCallTriesAgain) {
  const machine::BoardHang hangs[] = {machine::BoardHang::CommandNeverCompletes, machine::BoardHang::NeverReady};
  for (const machine::BoardHang hang : hangs) {
    SCOPED_TRACE(static_cast<int>(hang));
    Fit();
    pc_->board.hang = hang;
    vfw::Compressor* ic = OpenDraw();
    ASSERT_EQ(Begin(ic, frame_), ICERR_OK);
    size_t mark = Mark();
    EXPECT_EQ(DrawFrame(ic, frame_), ICERR_OK) << "the caller gets its task back";
    const bool commandHangs = hang == machine::BoardHang::CommandNeverCompletes;
    // The driver waits on register 56 first and goes on to wait on register 57 only if the command
    // completed. A hung command therefore uses up the polls here and leaves register 57 with its
    // single read.
    EXPECT_EQ(ReadsOf(*pc_, mark, 56) >= size_t{kBoardStatusPolls}, commandHangs);
    // One read to change its format bits, then the wait.
    EXPECT_EQ(ReadsOf(*pc_, mark, 57), commandHangs ? 1u : size_t{kBoardStatusPolls} + 1);

    mark = Mark();
    EXPECT_EQ(vfw::ICDrawWindow(ic, &shown_), ICERR_OK);
    EXPECT_EQ(Steps(mark).at(1), "geometry 15 frame 320,240 source 0,0,320,240 screen 110,70,320,240")
        << "still unprogrammed: everything is sent again";

    pc_->board.hang = machine::BoardHang::None;
    // This call does the programming that failed before; the mark comes after it, so that the next
    // call can be seen to send only the move.
    EXPECT_EQ(vfw::ICDrawWindow(ic, &shown_), ICERR_OK);
    mark = Mark();
    EXPECT_EQ(vfw::ICDrawWindow(ic, &shown_), ICERR_OK);
    EXPECT_EQ(Steps(mark), Lines{"geometry 8 screen 110,70,320,240"}) << "programmed once the board answered";
    Close(ic);
  }
}

}  // namespace
}  // namespace overlay_test
