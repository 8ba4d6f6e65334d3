// DRV_CONFIGURE with the board fitted: the probe, the Playback Setup dialog
// with the board's resources, the choice of playback and the draw-handler
// keys that OK stores.
#include "driver/resources/vavirave_version.h"
#include "driver/state/driver_globals.h"
#include "machine/machine.h"
#include "platform/hosted/simulated_pc/machine_bridge.h"
#include "tests/config/config_fixture.h"

namespace {

// The template number recorded when the probe has found a board; a failed probe leads to template
// 100 instead.
constexpr int kBoardPresentDialog = 300;

// Owns the simulated PC that the hosted platform is attached to by plain pointer. The order of
// attaching and destroying therefore matters in both methods below.
class BoardPresentTest : public ConfigTest {
 protected:
  // Detaches first, because pc_ is destroyed only after TearDown, and the platform must not keep a
  // pointer to it.
  void TearDown() override {
    hosted::AttachMachine(nullptr);
    ConfigTest::TearDown();
  }
  // A PC whose board is jumpered as described, in place of the last.
  machine::Machine& Fit(const machine::BoardDescription& board = {}) {
    // The assignment to pc_ below destroys the previous machine, so it is detached before that. A
    // reference returned by an earlier call is dead after this one.
    hosted::AttachMachine(nullptr);
    machine::MachineDescription description;
    description.board = board;
    pc_ = std::make_unique<machine::Machine>(description);
    hosted::AttachMachine(pc_.get());
    return *pc_;
  }

  // Null until the first Fit().
  std::unique_ptr<machine::Machine> pc_;
};

// The three texts as the dialog shows them, compared as a whole by the defaulted operator.
struct Resources {
  std::string port, interrupt, memory;
  bool operator==(const Resources&) const = default;
};

// The control numbers do not follow the order of the fields: 302 is the port, 303 the interrupt
// and 301 the memory address.
Resources ResourcesShown(const hosted::DialogSession& d) { return {d.Text(302), d.Text(303), d.Text(301)}; }

TEST_F(BoardPresentTest, TheProbeAsksTheBoardThenClosesIt) {
  WriteSystemIni("[VAVIRAVE.DRV]\nPlayback=1\n");
  Install();
  machine::Machine& pc = Fit();
  ScriptedUser user;
  Resources shown;
  std::string version;
  // Starts at 1 so that steps which never run cannot pass for a closed board.
  size_t openWhileShown = 1;
  user.Then([&](hosted::DialogSession& d) {
    shown = ResourcesShown(d);
    version = d.Text(200);
    openWhileShown = pc.library.openHandles.size();
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(SetUpPlayback(), DRVCNF_OK);
  EXPECT_EQ(user.shown, std::vector<int>{kBoardPresentDialog});
  // Opening comes first and closing last, with the overlay switched off before the three queries.
  // The test with a running draw sequence expects the queries 74, 7 and 51 alone.
  EXPECT_EQ(machine::BoardCallCodes(pc.trace), (std::vector<uint16_t>{1, 36, 74, 7, 51, 3}));
  const std::vector<machine::TraceEvent> calls = machine::EventsOf(pc.trace, machine::TraceKind::BoardCall);
  EXPECT_EQ(machine::BlockOf<uint16_t>(calls[1]), 0) << "the overlay display off";
  // The board was already closed while the dialog was on the screen, so the values shown were
  // fetched beforehand.
  EXPECT_EQ(openWhileShown, 0u);
  // These are the values of a default BoardDescription. 0xE00000 / 0x100000 = 14, hence 14 Meg.
  EXPECT_EQ(shown, (Resources{"0x2AD", "10", "14 Meg (0xE00000)"}));
  EXPECT_EQ(version, std::string("Version ") + kVaviraveVersion);
}

TEST_F(BoardPresentTest, TheMemoryAddressShowsAsMegabytesOrAsASegment) {
  struct Case {
    uint32_t address;
    uint16_t port;
    uint8_t interrupt;
    Resources shown;
  };
  // Whole megabytes from 1 to 17 show in decimal with the address: 0x1100000 / 0x100000 = 17. At
  // 0x1200000 the text changes to that quotient in hexadecimal, 0x12, called a segment. Below one
  // megabyte the segment is the address divided by 16, so 0xD0000 gives 0xd000.
  const Case cases[] = {
      {0xE00000, 0x2AD, 10, {"0x2AD", "10", "14 Meg (0xE00000)"}},
      {0x1100000, 0x2AD, 10, {"0x2AD", "10", "17 Meg (0x1100000)"}},
      {0x100000, 0x300, 5, {"0x300", "5", "1 Meg (0x100000)"}},
      {0x1200000, 0x2AD, 10, {"0x2AD", "10", "0x12 Segment"}},
      {0xD0000, 0x2AD, 15, {"0x2AD", "15", "0xd000 Segment"}},
  };
  Install();
  for (const Case& c : cases) {
    // Each case replaces the whole PC, while the driver stays installed from before the loop.
    Fit({.port = c.port, .interrupt = c.interrupt, .memoryAddress = c.address});
    ScriptedUser user;
    Resources shown;
    user.Then([&](hosted::DialogSession& d) { shown = ResourcesShown(d); });
    SetUpPlayback();
    EXPECT_EQ(shown, c.shown) << c.shown.memory;
  }
}

TEST_F(BoardPresentTest, QueriesThatFailShowTheZeroFilledValues) {
  Install();
  machine::Machine& pc = Fit();
  // Only the three queries fail, from their first call on. Opening still works, so the driver
  // takes the board as present and shows template 300.
  for (const uint16_t function : {kBoardResources, kBoardMemoryAddress, kBoardInterruptNumber})
    machine::FailBoardFunctionAfter(pc.failures, function, 0);
  ScriptedUser user;
  Resources shown;
  user.Then([&](hosted::DialogSession& d) { shown = ResourcesShown(d); });
  SetUpPlayback();
  EXPECT_EQ(user.shown, std::vector<int>{kBoardPresentDialog});
  EXPECT_EQ(shown, (Resources{"0x0", "0", "0 Meg (0x000000)"}));
  // Failed queries must not keep the probe from closing the board.
  EXPECT_TRUE(pc.library.openHandles.empty());
}

TEST_F(BoardPresentTest, OkStoresThePlaybackAndRegistersTheDrawHandlerOnlyForAllFiles) {
  struct Case {
    const char* name;
    // 0 is VGA, 1 zyuv files and 2 all files.
    int playback;                     // in system.ini before
    int click;                        // 0: none
    bool overlayChecked, vgaChecked;  // as the dialog opens
    // The Playback value expected in system.ini after OK.
    const char* stored;
    // Expected for both VIDS.DRAW and VIDS.FULL; "(none)" means that the key has been removed.
    const char* drawKey;
  };
  // With Playback=2 neither button is checked as the dialog opens, and OK without a click must not
  // turn that into 0 or 1.
  const Case cases[] = {
      {"all files: no button, OK keeps it", 2, 0, false, false, "2", "VAVIRAVE.DRV"},
      {"all files, then VGA", 2, 101, false, false, "0", "(none)"},
      {"zyuv files kept", 1, 0, true, false, "1", "(none)"},
      {"VGA, then zyuv files", 0, 102, false, true, "1", "(none)"},
  };
  Install();
  Fit();
  for (const Case& c : cases) {
    // Both keys name another driver at first, so registering this one and removing the key each
    // leave a visible change. In the last three cases the keys go even though they named
    // other.drv.
    WriteSystemIni("[VAVIRAVE.DRV]\nCompression=0\nPlayback=" + std::to_string(c.playback) +
                   "\n[drivers]\nVIDS.DRAW=other.drv\nVIDS.FULL=other.drv\n");
    // Both start at the opposite of what is expected, so steps that never run make the case fail.
    bool overlay = !c.overlayChecked, vga = !c.vgaChecked;
    int result = -1;
    ScriptedUser user;
    user.Then([&](hosted::DialogSession& d) {
      // The buttons are read before the click, which would change them.
      overlay = d.Checked(102);
      vga = d.Checked(101);
      if (c.click != 0) d.Click(c.click);
      d.Click(IDOK);
      result = d.Result();
    });
    SetUpPlayback();
    EXPECT_EQ(result, 1) << c.name;
    EXPECT_EQ(overlay, c.overlayChecked) << c.name;
    EXPECT_EQ(vga, c.vgaChecked) << c.name;
    EXPECT_EQ(Setting("VAVIRAVE.DRV", "Playback"), c.stored) << c.name;
    // OK in this dialog must leave the compression setting as it was.
    EXPECT_EQ(Setting("VAVIRAVE.DRV", "Compression"), "0") << c.name;
    EXPECT_EQ(Setting("drivers", "VIDS.DRAW"), c.drawKey) << c.name;
    EXPECT_EQ(Setting("drivers", "VIDS.FULL"), c.drawKey) << c.name;
  }
}

TEST_F(BoardPresentTest, CancelAndTheEndOfTheSessionStoreNothing) {
  const std::string file = "[VAVIRAVE.DRV]\nPlayback=2\n[drivers]\nVIDS.DRAW=VAVIRAVE.DRV\n";
  Install();
  Fit();
  // Each lambda has its own type, so both are wrapped in DialogUser to share one list.
  for (const auto& end : {hosted::DialogUser([](hosted::DialogSession& d) { d.Click(IDCANCEL); }),
                          hosted::DialogUser([](hosted::DialogSession& d) { d.EndSession(); })}) {
    WriteSystemIni(file);
    int result = -1;
    ScriptedUser user;
    user.Then([&](hosted::DialogSession& d) {
      // VGA is chosen first so that there is a change to lose: storing it would write Playback=0
      // and remove VIDS.DRAW.
      d.Click(101);
      end(d);
      result = d.Result();
    });
    SetUpPlayback();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadSystemIni(), file);
  }
}

// Another task asks for the driver's information while the dialog is open:
// the permission to draw changes only at OK.
TEST_F(BoardPresentTest, OtherCallsWhilePlaybackSetupIsOpenSeeTheChoiceOnlyAfterOk) {
  WriteSystemIni("[VAVIRAVE.DRV]\nPlayback=1\n");
  Install();
  Fit();
  vfw::Compressor* other = OpenCodec();
  auto flags = [&] {
    ICINFO info{};
    vfw::ICGetInfo(other, &info, sizeof info);
    return info.dwFlags;
  };
  // Both start at the wrong value, so each has to be set by a real query from within the dialog.
  DWORD beforeOk = 0, afterOk = VIDCF_DRAW;
  ScriptedUser user;
  user.Then([&](hosted::DialogSession& d) {
    d.Click(101);
    // VGA is already selected here, but the other compressor must still be offered drawing.
    beforeOk = flags();
    d.Click(IDOK);
    // Asked before DRV_CONFIGURE has returned: the click on OK itself makes the choice count.
    afterOk = flags();
  });
  SetUpPlayback();
  EXPECT_EQ(beforeOk, VIDCF_DRAW);
  EXPECT_EQ(afterOk, 0u);
  vfw::ICClose(other);
}

// While a draw sequence holds the board, the probe must not open, switch off
// or close it: the sequence's own connection answers.
TEST_F(BoardPresentTest, ConfiguringDuringADrawSequenceLeavesItsConnectionAlone) {
  WriteSystemIni("[VAVIRAVE.DRV]\nPlayback=1\n");
  // Values other than the default ones, so the dialog can only have got them from this board.
  machine::Machine& pc = Fit({.port = 0x300, .interrupt = 5, .memoryAddress = 0xD0000});
  // The module is loaded directly rather than through the driver manager, because the test needs
  // its data segment to reach the driver's globals.
  std::unique_ptr<LoadedModule> module = LoadedModule::Load(kVaviraveModule);
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(module->DriverProc(0, 0, DRV_LOAD, 0, 0), 1);
  uint32_t running = 0;
  // The test opens the board itself, and this handle plays the connection of the running sequence.
  ASSERT_EQ(machine::BoardDriverCall(pc, 0, kBoardOpen, &running), kBoardOk);
  auto connection = [&] {
    // Globals() is read with the module's data segment selected, so the scope has to be in place
    // first.
    const DataSegmentScope scope(module->Segment());
    const DriverGlobals& g = Globals();
    return std::vector<uint32_t>{g.boardOpen, g.boardHandle, g.boardMapped, g.windowProgrammed};
  };
  {
    // Puts the driver in the state of a draw sequence in progress: board open on the handle above,
    // mapped, and window programmed.
    const DataSegmentScope scope(module->Segment());
    DriverGlobals& g = Globals();
    g.boardOpen = 1;
    g.boardHandle = running;
    g.boardMapped = 1;
    g.windowProgrammed = 1;
  }
  // Drops the test's own open from the trace, so that only calls made by DRV_CONFIGURE are
  // counted.
  pc.trace.events.clear();
  ScriptedUser user;
  Resources shown;
  user.Then([&](hosted::DialogSession& d) {
    shown = ResourcesShown(d);
    d.Click(IDOK);
  });
  EXPECT_EQ(module->DriverProc(1, 0, DRV_CONFIGURE, 0, 0), DRVCNF_OK);
  EXPECT_EQ(user.shown, std::vector<int>{kBoardPresentDialog});
  EXPECT_EQ(shown, (Resources{"0x300", "5", "0xd000 Segment"}));
  // Just the three queries: the 1, 36 and 3 of an ordinary probe must be absent, and the loop
  // below checks that each query used the sequence's handle.
  EXPECT_EQ(machine::BoardCallCodes(pc.trace), (std::vector<uint16_t>{74, 7, 51}));
  for (const machine::TraceEvent& call : machine::EventsOf(pc.trace, machine::TraceKind::BoardCall))
    EXPECT_EQ(call.handle, running);
  EXPECT_EQ(pc.library.openHandles, std::vector<uint32_t>{running});
  // The driver's record of the connection must come through unchanged as well, or the sequence
  // could not go on with it.
  EXPECT_EQ(connection(), (std::vector<uint32_t>{1, running, 1, 1}));
}

}  // namespace
