// The Playback Setup dialog with the board's resources: the texts it shows,
// the choice of playback and the draw-handler keys that OK stores.
#include "config/playback_dialogs.h"
#include "config_fixture.h"
#include "driver/driver_globals.h"

namespace {

struct Board {
  uint16_t memory = 14;
  uint16_t port = 0x2AD;
  uint8_t interrupt = 10;
};

class BoardPresentTest : public ConfigTest {
 protected:
  // The dialog as DriverConfigure shows it once the probe has found the
  // board, on a module that has read the settings of system.ini.
  int Show(const Board& board, hosted::DialogUser steps) {
    ScriptedUser user;
    user.Then(std::move(steps));
    std::unique_ptr<LoadedModule> module = LoadedModule::Load(kVaviraveModule);
    EXPECT_NE(module, nullptr);
    EXPECT_EQ(module->DriverProc(0, 0, DRV_LOAD, 0, 0), 1);
    const DataSegmentScope scope(module->Segment());
    DriverGlobals& g = Globals();
    g.boardMemory = board.memory;
    g.boardPort = board.port;
    g.boardIrq = board.interrupt;
    return DialogBoxParam(module->Instance(), MAKEINTRESOURCE(kBoardPresentDialogId), 0,
                          board_present::DriverConfigProc, 0);
  }
};

TEST_F(BoardPresentTest, TheBoardsResourcesAreShownAsTheUserKnowsThem) {
  struct Case {
    Board board;
    const char* memory;
    const char* port;
    const char* interrupt;
  };
  const Case cases[] = {
      {{14, 0x2AD, 10}, "14 Meg (0xE00000)", "0x2AD", "10"},
      {{17, 0x2AD, 10}, "17 Meg (0x1100000)", "0x2AD", "10"},
      {{1, 0x300, 5}, "1 Meg (0x100000)", "0x300", "5"},
      {{18, 0x2AD, 10}, "0x12 Segment", "0x2AD", "10"},
      {{0xD000, 0x2AD, 15}, "0xd000 Segment", "0x2AD", "15"},
      {{0, 0, 0}, "0 Meg (0x000000)", "0x0", "0"},
  };
  for (const Case& c : cases) {
    std::string memory, port, interrupt, version;
    Show(c.board, [&](hosted::DialogSession& d) {
      memory = d.Text(301);
      port = d.Text(302);
      interrupt = d.Text(303);
      version = d.Text(200);
    });
    EXPECT_EQ(memory, c.memory) << c.memory;
    EXPECT_EQ(port, c.port) << c.memory;
    EXPECT_EQ(interrupt, c.interrupt) << c.memory;
    EXPECT_EQ(version, "Version 3.0.2.0") << c.memory;
  }
}

TEST_F(BoardPresentTest, OkStoresThePlaybackAndRegistersTheDrawHandlerOnlyForAllFiles) {
  struct Case {
    const char* name;
    int playback;  // in system.ini before
    int click;     // 0: none
    bool overlayChecked, vgaChecked;  // as the dialog opens
    const char* stored;
    const char* drawKey;
  };
  const Case cases[] = {
      {"all files: no button, OK keeps it", 2, 0, false, false, "2", "VAVIRAVE.DRV"},
      {"all files, then VGA", 2, 101, false, false, "0", "(none)"},
      {"zyuv files kept", 1, 0, true, false, "1", "(none)"},
      {"VGA, then zyuv files", 0, 102, false, true, "1", "(none)"},
  };
  for (const Case& c : cases) {
    WriteSystemIni("[VAVIRAVE.DRV]\nCompression=0\nPlayback=" + std::to_string(c.playback) +
                   "\n[drivers]\nVIDS.DRAW=other.drv\nVIDS.FULL=other.drv\n");
    bool overlay = !c.overlayChecked, vga = !c.vgaChecked;
    const int result = Show({}, [&](hosted::DialogSession& d) {
      overlay = d.Checked(102);
      vga = d.Checked(101);
      if (c.click != 0) d.Click(c.click);
      d.Click(IDOK);
    });
    EXPECT_EQ(result, 1) << c.name;
    EXPECT_EQ(overlay, c.overlayChecked) << c.name;
    EXPECT_EQ(vga, c.vgaChecked) << c.name;
    EXPECT_EQ(Setting("VAVIRAVE.DRV", "Playback"), c.stored) << c.name;
    EXPECT_EQ(Setting("VAVIRAVE.DRV", "Compression"), "0") << c.name;
    EXPECT_EQ(Setting("drivers", "VIDS.DRAW"), c.drawKey) << c.name;
    EXPECT_EQ(Setting("drivers", "VIDS.FULL"), c.drawKey) << c.name;
  }
}

TEST_F(BoardPresentTest, CancelAndTheEndOfTheSessionStoreNothing) {
  const std::string file = "[VAVIRAVE.DRV]\nPlayback=2\n[drivers]\nVIDS.DRAW=VAVIRAVE.DRV\n";
  for (const auto& steps : {hosted::DialogUser([](hosted::DialogSession& d) { d.Click(IDCANCEL); }),
                            hosted::DialogUser([](hosted::DialogSession& d) { d.EndSession(); })}) {
    WriteSystemIni(file);
    EXPECT_EQ(Show({}, [&](hosted::DialogSession& d) {
      d.Click(101);
      steps(d);
    }),
              0);
    EXPECT_EQ(ReadSystemIni(), file);
  }
}

}  // namespace
