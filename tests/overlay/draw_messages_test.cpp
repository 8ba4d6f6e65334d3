// The ICM draw messages through the caller side: which formats may be
// drawn, the sequence rules, the permission to draw, two instances that want
// the one overlay, and the first-frame handling.
#include <cstdlib>
#include <cstring>

#include "tests/overlay/overlay_fixture.h"

namespace overlay_test {
namespace {

// Drives the draw messages as a calling program would and checks three things together: the
// returned code, the board calls in the trace, and the arbiter's record of which instance owns the
// overlay. An instance goes from query to Begin, then frames, then End or Close, and frames are
// accepted only while a sequence is open. Ownership and the permission to draw are shared between
// instances, so a refusal met by one changes what another is told. Calls are compared from a Mark
// taken just before the step of interest.
constexpr DWORD kZuda = mmioFOURCC('Z', 'U', 'D', 'A');
constexpr DWORD kFirstId = 1000;
// Must differ from kFirstId: the arbiter tells owners apart by this number, and two instances with
// equal ids count as the same owner.
constexpr DWORD kSecondId = 2000;

class DrawMessagesTest : public OverlayTest {
 protected:
  // Both helpers convert a colour to the value the current display mode stores, so they can be
  // used only after Fit has set up the display.
  uint32_t ClientPixel() const { return machine::PhysicalColour(pc_->display, machine::kClientColour); }
  uint32_t KeyPixel() const { return machine::PhysicalColour(pc_->display, machine::Colour(255, 0, 255)); }
  Frame frame_{kZyuv, kBitCountPacked, 64, 16};
};

TEST_F(DrawMessagesTest, DrawQueryTakesTheDrawableFormatsWhilePlaybackIsAllowed) {
  struct Case {
    DWORD compression;
    WORD bitCount;
    int playback;
    LRESULT result;
  };
  // Playback 0 refuses even a good format, while 1 and 2 both allow it. With playback on, the
  // compression and the bit count decide together: 17 bits pass for RGB, but 12 bits fail for zyuv
  // and 4 bits fail for RGB.
  const Case cases[] = {
      {BI_RGB, 24, 0, ICERR_BADFORMAT},
      {BI_RGB, 24, 1, ICERR_OK},
      {BI_RGB, 24, 2, ICERR_OK},
      {kZyuv, 12, 1, ICERR_BADFORMAT},
      {BI_RGB, 17, 1, ICERR_OK},
      {kZyuv, 8, 1, ICERR_OK},
      {kZuda, 16, 1, ICERR_OK},
      {kZyuv, 21, 1, ICERR_OK},
      {BI_RGB, 32, 1, ICERR_OK},
      {BI_RGB, 4, 1, ICERR_BADFORMAT},
      {mmioFOURCC('M', 'J', 'P', 'G'), 24, 1, ICERR_BADFORMAT},
  };
  Fit();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "bit count " << c.bitCount << ", playback " << c.playback);
    // Written before the instance is opened, so that each case runs under its own setting.
    WriteSystemIni("[VAVIRAVE.DRV]\nPlayback=" + std::to_string(c.playback) + "\n");
    vfw::Compressor* ic = OpenDraw();
    Frame frame(c.compression, c.bitCount, 32, 4);
    EXPECT_EQ(vfw::ICDrawQuery(ic, frame.Header()), c.result);
    EXPECT_EQ(vfw::ICDrawQuery(ic, nullptr), ICERR_BADFORMAT);
    // The flag follows the setting and not the format just asked about: RGB with 4 bits is
    // refused, yet drawing stays on offer.
    EXPECT_EQ(InfoFlags(ic), c.playback != 0 ? VIDCF_DRAW : 0u);
    Close(ic);
  }
}

TEST_F(DrawMessagesTest, AQueryingBeginOpensTheBoardAndTakesTheOverlayButBeginsNoSequence) {
  Fit();
  vfw::Compressor* ic = OpenDraw(kFirstId);
  // ICDRAW_QUERY does the connecting and claiming of a real Begin but leaves the sequence count
  // alone, which is why the frame below is refused.
  EXPECT_EQ(Begin(ic, frame_, ICDRAW_QUERY), ICERR_OK);
  EXPECT_EQ(pc_->library.openHandles.size(), 1u);
  EXPECT_EQ(pc_->arbiter.drawInstance, kFirstId);
  EXPECT_EQ(DrawFrame(ic, frame_), ICERR_ERROR) << "no sequence runs";

  // Closed without a sequence, it still gives the overlay up: another
  // program could otherwise never draw again.
  Close(ic);
  EXPECT_EQ(pc_->arbiter.drawInstance, 0u);
  vfw::Compressor* other = OpenDraw(kSecondId);
  EXPECT_EQ(Begin(other, frame_), ICERR_OK);
  EXPECT_EQ(DrawFrame(other, frame_), ICERR_OK);
}

// Instances opened in the owner's tick carry its instanceId. Closing one
// that never took the overlay (a probe that only asked, a compressor)
// leaves the owner drawing and everyone else refused.
TEST_F(DrawMessagesTest, ClosingAnInstanceOfTheOwnersTickLeavesTheOwnerItsOverlay) {
  const struct {
    const char* what;
    bool queries;
  } cases[] = {{"a probe that asked", true}, {"a compressor", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fit();
    vfw::Compressor* owner = OpenDraw(kFirstId);
    ASSERT_EQ(Begin(owner, frame_), ICERR_OK);
    ASSERT_EQ(DrawFrame(owner, frame_), ICERR_OK);
    // Sets the clock back to the owner's tick so that the next instance opened gets the id 1000 as
    // well.
    hosted::SetTickCount(kFirstId);
    vfw::Compressor* twin = vfw::ICOpen(manager_, c.queries ? kVids : mmioFOURCC('v', 'i', 'd', 'c'), kZyuv,
                                        c.queries ? ICMODE_DRAW : ICMODE_COMPRESS);
    ASSERT_NE(twin, nullptr);
    if (c.queries) {
      // Accepted because the twin has the owner's id; the instance with kSecondId is refused
      // further down in the same situation.
      EXPECT_EQ(Begin(twin, frame_, ICDRAW_QUERY), ICERR_OK);
    }
    vfw::ICClose(twin);
    // Matching ids are not enough to release the overlay on close. If they were, the owner would
    // lose it here while still drawing.
    EXPECT_EQ(pc_->arbiter.drawInstance, kFirstId);
    vfw::Compressor* other = OpenDraw(kSecondId);
    EXPECT_EQ(Begin(other, frame_), ICERR_BADFORMAT) << "the owner still has the overlay";
    EXPECT_EQ(DrawFrame(owner, frame_), ICERR_OK);
    Close(other);
    Close(owner);
    EXPECT_EQ(pc_->arbiter.drawInstance, 0u);
  }
}

TEST_F(DrawMessagesTest, TwoInstancesFightForTheOverlay) {
  Fit();
  vfw::Compressor* first = OpenDraw(kFirstId);
  vfw::Compressor* second = OpenDraw(kSecondId);
  ASSERT_EQ(Begin(first, frame_), ICERR_OK);
  ASSERT_EQ(DrawFrame(first, frame_), ICERR_OK);

  EXPECT_EQ(Begin(second, frame_), ICERR_BADFORMAT) << "the first owns the overlay";
  EXPECT_EQ(vfw::ICDrawQuery(second, frame_.Header()), ICERR_BADFORMAT) << "and drawing is no longer offered";
  // The permission is common to all instances, so the owner is refused as well until its next
  // frame restores it.
  EXPECT_EQ(vfw::ICDrawQuery(first, frame_.Header()), ICERR_BADFORMAT);
  EXPECT_EQ(InfoFlags(second), 0u);
  EXPECT_EQ(vfw::ICDrawEnd(second), ICERR_ERROR);
  EXPECT_EQ(pc_->arbiter.drawInstance, kFirstId) << "the loser's End leaves the owner alone";

  EXPECT_EQ(DrawFrame(first, frame_), ICERR_OK) << "the owner's next frame allows drawing again";
  EXPECT_EQ(vfw::ICDrawQuery(second, frame_.Header()), ICERR_OK);

  EXPECT_EQ(vfw::ICDrawEnd(first), ICERR_OK);
  EXPECT_EQ(pc_->arbiter.drawInstance, 0u);
  // The refused Begin of the second instance must not have left a connection counted; otherwise
  // the handle would still be open after the owner's only End.
  EXPECT_EQ(pc_->library.openHandles.size(), 0u);
  EXPECT_EQ(Begin(second, frame_), ICERR_OK) << "the overlay is free";
  EXPECT_EQ(pc_->arbiter.drawInstance, kSecondId);
  EXPECT_EQ(DrawFrame(second, frame_), ICERR_OK);
  EXPECT_EQ(DrawFrame(first, frame_), ICERR_ERROR);
}

TEST_F(DrawMessagesTest, TheFirstFrameShowsTheWindowAndPaintsTheKeyOnce) {
  Fit();
  // Hidden beforehand so that the visible flag shows which frame brought the window up.
  machine::ShowWindow(*pc_, window_, machine::SW_HIDE);
  vfw::Compressor* ic = OpenDraw();
  ASSERT_EQ(Begin(ic, frame_), ICERR_OK);
  // Hurry-up and preroll frames are accepted but skipped, and they do not use up the first-frame
  // handling. That still has to happen at the first frame really drawn.
  EXPECT_EQ(DrawFrame(ic, frame_, ICDRAW_HURRYUP), ICERR_OK);
  EXPECT_EQ(DrawFrame(ic, frame_, ICDRAW_PREROLL), ICERR_OK);
  EXPECT_EQ(pc_->trace.events.size(), Mark());
  const size_t mark = Mark();
  EXPECT_EQ(DrawFrame(ic, frame_, ICDRAW_HURRYUP), ICERR_OK);
  EXPECT_EQ(Mark(), mark) << "skipped frames do not touch the board";
  EXPECT_FALSE(pc_->windows.windows.at(window_).visible);

  ASSERT_EQ(DrawFrame(ic, frame_, ICDRAW_UPDATE), ICERR_OK) << "the first frame drawn, still handled as first";
  EXPECT_TRUE(pc_->windows.windows.at(window_).visible);
  EXPECT_EQ(BoardCalls(mark), (std::vector<uint16_t>{2, 30, 36, 14}));
  EXPECT_EQ(machine::PixelAt(pc_->display, 110, 70), KeyPixel());
  // The rectangle starts at 110,70 and is 64 x 16, so 173,85 is its last pixel. Column 174 and row
  // 86 must still have the client colour.
  EXPECT_EQ(machine::PixelAt(pc_->display, 110 + 63, 70 + 15), KeyPixel());
  EXPECT_EQ(machine::PixelAt(pc_->display, 110 + 64, 70), ClientPixel()) << "only the destination rectangle";
  EXPECT_EQ(machine::PixelAt(pc_->display, 110, 70 + 16), ClientPixel());
  EXPECT_EQ(pc_->board.wordsReceived, 64u * 16u);

  // Wipes the painted key, so that a second painting by the next frame would be noticed.
  machine::RepaintScreen(*pc_);
  const size_t later = Mark();
  ASSERT_EQ(DrawFrame(ic, frame_), ICERR_OK);
  EXPECT_EQ(BoardCalls(later), std::vector<uint16_t>{});
  EXPECT_EQ(machine::PixelAt(pc_->display, 110, 70), ClientPixel()) << "the key is painted at the first frame only";
  // The total covers both drawn frames, 2 x 1024 words; the skipped ones added nothing.
  EXPECT_EQ(pc_->board.wordsReceived, 2u * 64u * 16u);
}

TEST_F(DrawMessagesTest, FramesThatCannotBeDrawnAreRefused) {
  Fit();
  vfw::Compressor* ic = OpenDraw();
  EXPECT_EQ(DrawFrame(ic, frame_), ICERR_ERROR) << "no sequence";
  EXPECT_EQ(vfw::ICDrawEnd(ic), ICERR_ERROR);
  ASSERT_EQ(Begin(ic, frame_), ICERR_OK);
  const size_t mark = Mark();
  EXPECT_EQ(vfw::ICDraw(ic, 0, nullptr, frame_.data.data(), 0, 0), ICERR_BADPARAM);
  EXPECT_EQ(vfw::ICDraw(ic, 0, frame_.Header(), nullptr, 0, 0), ICERR_BADPARAM);
  const auto size = static_cast<DWORD>(frame_.data.size());
  // The size passed with the call is checked against the format. One byte too few is enough for a
  // refusal.
  EXPECT_EQ(vfw::ICDraw(ic, 0, frame_.Header(), frame_.data.data(), size - 1, 0), ICERR_BADFORMAT)
      << "a frame shorter than its format would be read past its end";
  // With 0 passed as the size, the header's biSizeImage is checked in its place. Only when both
  // are 0 is there nothing to compare, and then the caller must supply a full frame.
  frame_.Header()->biSizeImage = size - 1;
  EXPECT_EQ(vfw::ICDraw(ic, 0, frame_.Header(), frame_.data.data(), 0, 0), ICERR_BADFORMAT);
  EXPECT_EQ(Mark(), mark) << "nothing reached the board";
  frame_.Header()->biSizeImage = 0;
  EXPECT_EQ(vfw::ICDraw(ic, 0, frame_.Header(), frame_.data.data(), 0, 0), ICERR_OK) << "sizes unknown: trusted";
  EXPECT_EQ(vfw::ICDrawEnd(ic), ICERR_OK);
  // The single Begin has already been ended, so the count is 0 and a further End is an error
  // rather than an underflow.
  EXPECT_EQ(vfw::ICDrawEnd(ic), ICERR_ERROR);
  EXPECT_EQ(vfw::ICDrawRealize(ic, 0, 0), ICERR_OK);
}

// A top-down frame (negative height) or a negative width: the uploads take
// the low 16 bits of the size and would read tens of thousands of rows past
// the caller's frame. Refused at the query, at the begin, and at a draw
// whose own format says so, with nothing sent to the board.
TEST_F(DrawMessagesTest, FramesOfNegativeSizeAreRefusedWhereverTheyAppear) {
  const struct {
    DWORD compression;
    WORD bitCount;
  } formats[] = {{BI_RGB, 8},
                 {BI_RGB, 16},
                 {BI_RGB, 24},
                 {BI_RGB, 32},
                 {kZyuv, 16},
                 {kZyuv, kBitCountTruncated},
                 {kZyuv, kBitCountPacked}};
  // Taken as 16 bits, a height of -4 would be 65532 rows, -1 would be 65535, and a width of -32
  // would be 65504 pixels.
  const struct {
    LONG width;
    LONG height;
  } sizes[] = {{32, -4}, {-32, 4}, {32, -1}};
  Fit();
  for (const auto& f : formats) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(::testing::Message() << "bit count " << f.bitCount << ", " << size.width << " x " << size.height);
      vfw::Compressor* ic = OpenDraw();
      // The frame holds only the rows its size names, and no size is given
      // that the driver could check it against.
      Frame flipped(f.compression, f.bitCount, std::abs(size.width), std::abs(size.height));
      flipped.Header()->biWidth = size.width;
      flipped.Header()->biHeight = size.height;
      flipped.Header()->biSizeImage = 0;
      EXPECT_EQ(vfw::ICDrawQuery(ic, flipped.Header()), ICERR_BADFORMAT);
      EXPECT_EQ(Begin(ic, flipped), ICERR_BADFORMAT);
      // A begun sequence of the right size is needed here, so that the refusal of the flipped
      // frame comes from its own format and not from a missing sequence.
      Frame upright(f.compression, f.bitCount, std::abs(size.width), std::abs(size.height));
      ASSERT_EQ(Begin(ic, upright), ICERR_OK);
      const size_t mark = Mark();
      EXPECT_EQ(vfw::ICDraw(ic, 0, flipped.Header(), flipped.data.data(), 0, 0), ICERR_BADFORMAT);
      EXPECT_EQ(Mark(), mark) << "nothing reached the board";
      EXPECT_TRUE(pc_->trace.windowWrites.empty());
      EXPECT_EQ(DrawFrame(ic, upright), ICERR_OK) << "the sequence goes on";
      // One machine serves all combinations, so the writes of the good frame must be cleared or
      // the emptiness check would fail in the next round.
      pc_->trace.windowWrites.clear();
      EXPECT_EQ(vfw::ICDrawEnd(ic), ICERR_OK);
      Close(ic);
    }
  }
}

TEST_F(DrawMessagesTest, ANewBeginWithoutAnEndProgramsTheBoardForItsFormat) {
  Fit();
  vfw::Compressor* ic = OpenDraw();
  // Differs from the second format in compression, width and height, so settings left over from
  // the first Begin would show up in the registers.
  Frame yuv(kZyuv, kBitCountCompressed, 320, 240);
  ASSERT_EQ(Begin(ic, yuv), ICERR_OK);
  ASSERT_EQ(DrawFrame(ic, yuv), ICERR_OK);
  Frame rgb(BI_RGB, 24, 322, 8);
  ASSERT_EQ(Begin(ic, rgb), ICERR_OK);
  const size_t mark = Mark();
  ASSERT_EQ(DrawFrame(ic, rgb), ICERR_OK);
  // A new Begin starts the first-frame handling again, although a frame was already drawn on this
  // connection.
  EXPECT_EQ(BoardCalls(mark), (std::vector<uint16_t>{2, 30, 36, 14}));
  EXPECT_EQ(pc_->board.registers[57] & 3, 1) << "RGB input";
  // Registers 58 and 59 hold the low and high byte of the padded width less one: 322 rounds up to
  // 324, and 323 is 0x143, giving 0x43 and 0x01.
  EXPECT_EQ(pc_->board.registers[58], 0x43) << "width4 of 322 pixels is 324";
  EXPECT_EQ(pc_->board.registers[59], 0x01);
  EXPECT_EQ(pc_->board.width4, 324u);
  EXPECT_EQ(pc_->board.height, 8u);
  EXPECT_EQ(pc_->board.streamPosition, 0u) << "the frame filled exactly the programmed rows";
  EXPECT_EQ(vfw::ICDrawEnd(ic), ICERR_OK);
  // There were two Begins and one End, so the count is 1 and the board stays open.
  EXPECT_EQ(pc_->library.openHandles.size(), 1u) << "one sequence is still open";
}

TEST_F(DrawMessagesTest, CloseEndsTheOpenSequences) {
  Fit();
  vfw::Compressor* ic = OpenDraw(kFirstId);
  ASSERT_EQ(Begin(ic, frame_), ICERR_OK);
  ASSERT_EQ(Begin(ic, frame_), ICERR_OK);
  ASSERT_EQ(DrawFrame(ic, frame_), ICERR_OK);
  // Close is called with a count of 2 and no End before it. It must drop both sequences at once,
  // giving back the overlay and everything live on the machine.
  Close(ic);
  EXPECT_EQ(pc_->arbiter.drawInstance, 0u);
  EXPECT_EQ(machine::CountLive(*pc_), machine::LiveCounts{});
  EXPECT_EQ(pc_->faults.faults, std::vector<machine::MachineFault>{});
}

TEST_F(DrawMessagesTest, ConfiguringDuringASequenceLeavesItsConnectionAlone) {
  Fit();
  vfw::Compressor* ic = OpenDraw();
  ASSERT_EQ(Begin(ic, frame_), ICERR_OK);
  ASSERT_EQ(DrawFrame(ic, frame_), ICERR_OK);
  int dialogs = 0;
  // The handler counts its calls and answers IDCANCEL, so the dialog ends without being accepted.
  hosted::SetDialogHandler([&](HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) { return ++dialogs, IDCANCEL; });
  const size_t mark = Mark();
  manager_.SendDriverMessage(ic->open, DRV_CONFIGURE, 0, 0);
  EXPECT_EQ(dialogs, 1);
  // Configuring may talk to the board, but not with 1 or 3, which open and close the connection,
  // nor with 36, which would switch the running overlay.
  for (const uint16_t code : BoardCalls(mark)) EXPECT_TRUE(code != 1 && code != 3 && code != 36) << code;
  ASSERT_EQ(DrawFrame(ic, frame_), ICERR_OK) << "the sequence goes on on its connection";
  EXPECT_EQ(pc_->board.wordsReceived, 2u * 64u * 16u);
  EXPECT_TRUE(pc_->board.overlay.displayOn);
  EXPECT_EQ(pc_->faults.faults, std::vector<machine::MachineFault>{});
}

TEST_F(DrawMessagesTest, DrawWindowWaitsForTheFirstFrameAndSwitchesAHiddenOverlayOff) {
  Fit();
  vfw::Compressor* ic = OpenDraw();
  const RECT shown{0, 0, 400, 300};
  // A null rectangle stands for a hidden window. Without a connection the message succeeds and
  // leaves no trace at all.
  EXPECT_EQ(vfw::ICDrawWindow(ic, nullptr), ICERR_OK) << "no connection: nothing to switch off";
  EXPECT_EQ(Mark(), 0u);
  ASSERT_EQ(Begin(ic, frame_), ICERR_OK);
  size_t mark = Mark();
  // Begin alone does not place the overlay; that is left to the first frame, so a visible
  // rectangle is accepted without any board call.
  EXPECT_EQ(vfw::ICDrawWindow(ic, &shown), ICERR_OK);
  EXPECT_EQ(BoardCalls(mark), std::vector<uint16_t>{}) << "before the first frame";
  mark = Mark();
  EXPECT_EQ(vfw::ICDrawWindow(ic, nullptr), ICERR_OK);
  // Hiding does not wait for the first frame: the switch-off is sent as soon as there is a
  // connection.
  EXPECT_EQ(Steps(mark), std::vector<std::string>{"board 36 (0)"});
}

TEST_F(DrawMessagesTest, DrawSuggestFormatSuggestsRgbOfTheSameFormat) {
  Fit();
  vfw::Compressor* ic = OpenDraw();
  struct Case {
    DWORD compression;
    WORD bitCount;
    DWORD colours;
    LRESULT bytes;
    WORD suggestedBits;
  };
  // The size is the 40-byte header plus 4 bytes for each colour used, so 16 colours give 104. RT21
  // is suggested as 24-bit RGB, while zyuv and RGB keep their bit count.
  const Case cases[] = {
      {mmioFOURCC('R', 'T', '2', '1'), 16, 0, 40, 24},
      {kZyuv, kBitCountCompressed, 0, 40, kBitCountCompressed},
      {BI_RGB, 8, 16, 40 + 4 * 16, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitCount);
    Frame in(c.compression, c.bitCount, 32, 4);
    in.Header()->biClrUsed = c.colours;
    Frame::Format out;
    // Filled with a known byte, so that a write beyond the returned size can be detected at offset
    // 40 or 104.
    std::memset(&out, kSentinel, sizeof out);
    // Without an output buffer the call only reports the size needed, which must equal what the
    // filling call returns.
    EXPECT_EQ(vfw::ICDrawSuggestFormat(ic, in.Header(), nullptr, 32, 4, 32, 4, 0), c.bytes);
    EXPECT_EQ(vfw::ICDrawSuggestFormat(ic, in.Header(), &out.header, 32, 4, 32, 4, 0), c.bytes);
    EXPECT_EQ(out.header.biCompression, BI_RGB);
    EXPECT_EQ(out.header.biBitCount, c.suggestedBits);
    EXPECT_EQ(out.header.biWidth, 32);
    EXPECT_EQ(std::memcmp(out.colours, in.format.colours, c.colours * sizeof(RGBQUAD)), 0);
    const auto* after = reinterpret_cast<const uint8_t*>(&out) + c.bytes;
    EXPECT_EQ(*after, kSentinel) << "nothing past the format";
  }
  EXPECT_EQ(vfw::ICDrawSuggestFormat(ic, nullptr, nullptr, 0, 0, 0, 0, 0), ICERR_BADFORMAT);
}

}  // namespace
}  // namespace overlay_test
