// Inputs the message-sequence fuzzer found in the draw messages, each
// shrunk to the calls that matter.
#include "tests/overlay/overlay_fixture.h"

namespace overlay_test {
namespace {

constexpr DWORD kFirstId = 1000;
constexpr DWORD kSecondId = 2000;

// Everything a draw sequence holds, on the PC and in the module.
void ExpectNothingHeld(const machine::Machine& pc, const char* when) {
  EXPECT_EQ(machine::CountLive(pc), machine::LiveCounts{}) << when << ": selector, brush, DC or board handle";
  EXPECT_EQ(hosted::LiveGlobalBlocks(), 0u) << when << ": global blocks";
}

// A DrawBegin that only asks, or one the arbiter refuses, opens the board
// without beginning a sequence; no DrawEnd follows, so the close of the
// last instance must take the connection down (it used to outlive the
// module: the board handle, the window's selector, the key brush and the
// 64 KB upload table).
TEST_F(OverlayTest, ConnectionsLeftByBeginsThatStartedNoSequenceEndWithTheLastClose) {
  const struct {
    const char* name;
    DWORD flags;
  } cases[] = {
      {"query", ICDRAW_QUERY},
      {"full-screen query", ICDRAW_QUERY | ICDRAW_FULLSCREEN},
  };
  for (const auto& c : cases) {
    WriteSystemIni("[VAVIRAVE.DRV]\nPlayback=1\n");
    Fit();
    Frame frame(BI_RGB, 32, 64, 16);
    vfw::Compressor* asking = OpenDraw(kFirstId);
    vfw::Compressor* other = OpenDraw(kSecondId);
    EXPECT_EQ(Begin(asking, frame, c.flags), ICERR_OK) << c.name;
    // Refused: the asking instance owns the overlay.
    EXPECT_EQ(Begin(other, frame), ICERR_BADFORMAT) << c.name;
    Close(asking);
    Close(other);
    ExpectNothingHeld(*pc_, c.name);
  }
}

// While another instance draws, a closing instance that only asked (and
// was refused) leaves the connection to it; the drawer's own end releases
// everything.
TEST_F(OverlayTest, AClosingInstanceThatOnlyAskedLeavesTheConnectionToADrawer) {
  WriteSystemIni("[VAVIRAVE.DRV]\nPlayback=1\n");
  Fit();
  Frame frame(kZyuv, kBitCountPacked, 64, 16);
  vfw::Compressor* drawer = OpenDraw(kFirstId);
  vfw::Compressor* asking = OpenDraw(kSecondId);
  ASSERT_EQ(Begin(drawer, frame), ICERR_OK);
  ASSERT_EQ(DrawFrame(drawer, frame), ICERR_OK);
  EXPECT_EQ(Begin(asking, frame, ICDRAW_QUERY), ICERR_BADFORMAT) << "the drawer owns the overlay";
  Close(asking);
  EXPECT_EQ(pc_->library.openHandles.size(), 1u);
  EXPECT_EQ(DrawFrame(drawer, frame), ICERR_OK);
  EXPECT_EQ(vfw::ICDrawEnd(drawer), ICERR_OK);
  Close(drawer);
  ExpectNothingHeld(*pc_, "after the drawer's end");
}

}  // namespace
}  // namespace overlay_test
