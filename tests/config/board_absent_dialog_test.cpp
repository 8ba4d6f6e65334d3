// DRV_CONFIGURE on a PC without the board: the Playback Setup dialog that
// shows VGA playback and stores nothing.
#include "driver/resources/vavirave_version.h"
#include "tests/config/config_fixture.h"

namespace {

// The template number that ScriptedUser records in shown when this dialog appears.
constexpr int kBoardAbsentDialog = 100;

// Each flag starts at the opposite of its expected value, so the test also fails if the dialog
// never appears and the steps never run.
TEST_F(ConfigTest, WithoutTheBoardPlaybackSetupShowsVgaAndCannotChangeIt) {
  // The stored choice is overlay playback, yet the dialog must open with VGA checked.
  WriteSystemIni("[VAVIRAVE.DRV]\nPlayback=1\n");
  Install();
  ScriptedUser user;
  bool vgaChecked = false, vgaEnabled = false, overlayChecked = true, overlayEnabled = true, hasAllFiles = true;
  std::string version, caption;
  user.Then([&](hosted::DialogSession& d) {
    vgaChecked = d.Checked(101);
    vgaEnabled = d.Enabled(101);
    overlayChecked = d.Checked(102);
    overlayEnabled = d.Enabled(102);
    hasAllFiles = d.HasControl(103);
    version = d.Text(200);
    caption = d.Caption();
    // Overlay is disabled, so the click must be refused.
    EXPECT_FALSE(d.Click(102));
    d.Click(IDOK);
  });
  EXPECT_EQ(SetUpPlayback(), DRVCNF_OK);
  EXPECT_EQ(user.shown, std::vector<int>{kBoardAbsentDialog});
  EXPECT_TRUE(vgaChecked);
  EXPECT_TRUE(vgaEnabled);
  EXPECT_FALSE(overlayChecked);
  EXPECT_FALSE(overlayEnabled);
  EXPECT_FALSE(hasAllFiles);
  EXPECT_EQ(version, std::string("Version ") + kVaviraveVersion);
  EXPECT_EQ(caption, "Playback Setup");
}

// The dialog's own result tells OK (1) from the other endings (0), but DRV_CONFIGURE answers
// DRVCNF_OK for all of them.
TEST_F(ConfigTest, EveryEndOfTheBoardAbsentDialogLeavesTheFileAsItWas) {
  struct Case {
    const char* name;
    hosted::DialogUser steps;
    int result;
  };
  const Case cases[] = {
      {"OK", [](hosted::DialogSession& d) { d.Click(IDOK); }, 1},
      {"Cancel", [](hosted::DialogSession& d) { d.Click(IDCANCEL); }, 0},
      {"end of session", [](hosted::DialogSession& d) { d.EndSession(); }, 0},
      {"OK after a click on VGA",
       [](hosted::DialogSession& d) {
         d.Click(101);
         d.Click(IDOK);
       },
       1},
  };
  // Playback=2 and both draw-handler keys are set, so storing VGA or dropping the keys would show
  // up in the comparison with the whole file.
  const std::string file =
      "[VAVIRAVE.DRV]\nCompression=1\nPlayback=2\n[drivers]\nVIDS.DRAW=VAVIRAVE.DRV\n"
      "VIDS.FULL=VAVIRAVE.DRV\n";
  Install();
  for (const Case& c : cases) {
    // Written anew for each case, so that none starts from what an earlier one left.
    WriteSystemIni(file);
    // Neither 0 nor 1, so a dialog that never ran cannot pass for a cancelled one.
    int result = -1;
    ScriptedUser user;
    user.Then([&](hosted::DialogSession& d) {
      c.steps(d);
      result = d.Result();
    });
    EXPECT_EQ(SetUpPlayback(), DRVCNF_OK) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(ReadSystemIni(), file) << c.name;
  }
}

// The failed probe turns overlay playback off in memory: the driver stops
// offering to draw, and the next dialog that stores writes the 0.
TEST_F(ConfigTest, AFailedProbeTurnsOverlayPlaybackOffUntilItIsStored) {
  WriteSystemIni("[VAVIRAVE.DRV]\nCompression=2\nPlayback=1\n");
  Install();
  vfw::Compressor* ic = OpenCodec();
  ICINFO info{};
  vfw::ICGetInfo(ic, &info, sizeof info);
  // Before the first probe the driver goes by the stored Playback=1 and offers to draw.
  EXPECT_EQ(info.dwFlags, VIDCF_DRAW);

  ScriptedUser user;
  // One OK for each dialog: first Playback Setup without the board, then the compressor's own from
  // ICConfigure.
  user.Then([](hosted::DialogSession& d) { d.Click(IDOK); }).Then([](hosted::DialogSession& d) { d.Click(IDOK); });
  SetUpPlayback();
  vfw::ICGetInfo(ic, &info, sizeof info);
  // The compressor was opened before the probe and still sees the change, while the file keeps its
  // 1.
  EXPECT_EQ(info.dwFlags, 0u);
  EXPECT_EQ(Setting("VAVIRAVE.DRV", "Playback"), "1");

  EXPECT_EQ(vfw::ICConfigure(ic, 0), 1);
  // This OK writes the whole state in memory, including the 0 left there by the failed probe.
  EXPECT_EQ(Setting("VAVIRAVE.DRV", "Playback"), "0");
  EXPECT_EQ(user.shown, (std::vector<int>{100, 200}));
  vfw::ICClose(ic);
}

// Without anybody to ask, the dialog cannot be shown; the driver still
// answers DRV_CONFIGURE with 1.
TEST_F(ConfigTest, PlaybackSetupWithoutAScreenStillAnswersOk) {
  // No ScriptedUser is made in this test; that is what stands for the missing user.
  const std::string file = "[VAVIRAVE.DRV]\nPlayback=1\n";
  WriteSystemIni(file);
  Install();
  EXPECT_EQ(SetUpPlayback(), DRVCNF_OK);
  EXPECT_EQ(ReadSystemIni(), file);
}

}  // namespace
