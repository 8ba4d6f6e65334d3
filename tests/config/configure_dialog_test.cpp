// The Configure dialog (ICM_CONFIGURE): the variant shown, what OK stores,
// how it ends, and the driver at work while it is open.
#include <string_view>

#include "codec/zyuv_formats.h"
#include "driver/resources/vavirave_resources.h"
#include "driver/resources/vavirave_version.h"
#include "tests/config/config_fixture.h"

namespace {

// The tests play a scripted user against the Configure dialog and then look at the two places
// where the choice can live: system.ini, and the driver's memory as seen through the bit count it
// proposes. The script is queued first and runs inside ICConfigure, so what its lambdas capture
// can be checked once that call returns. Settings a test needs are in the file before the codec is
// opened. ICConfigure answers 1 for OK and 2 for Cancel.
constexpr int kConfigureDialog = 200;
constexpr int kVariantButtons[] = {201, 202, 203};

struct Opened {
  int checked = -1;  // the variant whose button is checked; -1 for none
  std::string version;
  std::string caption;
};

Opened LookAt(const hosted::DialogSession& dialog) {
  Opened seen;
  // The first checked button sets its index and a second one turns the result into -2, so two
  // checked buttons cannot pass for a valid choice: with 201 and 203 checked, the value goes from
  // -1 to 0 to -2.
  for (int variant = 0; variant < 3; ++variant)
    if (dialog.Checked(kVariantButtons[variant])) seen.checked = seen.checked == -1 ? variant : -2;
  seen.version = dialog.Text(200);
  seen.caption = dialog.Caption();
  return seen;
}

TEST_F(ConfigTest, ConfigureOpensOnTheVariantInUseAndCancelStoresNothing) {
  // The leading comment line lets the comparison of the whole file notice a rewrite that keeps the
  // keys but loses the rest.
  const std::string file = "; kept as it is\n[VAVIRAVE.DRV]\nCompression=1\nPlayback=2\n";
  WriteSystemIni(file);
  Install();
  ScriptedUser user;
  Opened seen;
  int result = 0;
  user.Then([&](hosted::DialogSession& d) {
    seen = LookAt(d);
    // Another variant is clicked first, so that Cancel has a change to throw away.
    d.Click(203);
    d.Click(IDCANCEL);
    result = d.Result();
  });
  vfw::Compressor* ic = OpenCodec();
  EXPECT_EQ(vfw::ICConfigure(ic, 0), 2);
  EXPECT_EQ(user.shown, std::vector<int>{kConfigureDialog});
  EXPECT_EQ(seen.checked, 1);
  EXPECT_EQ(seen.version, std::string("Version ") + kVaviraveVersion);
  EXPECT_EQ(seen.caption, "Configure");
  EXPECT_EQ(result, 2);
  EXPECT_EQ(ReadSystemIni(), file);
  EXPECT_EQ(ProposedBitCount(ic), kBitCountPacked) << "Cancel changed the variant in use";
  vfw::ICClose(ic);
}

TEST_F(ConfigTest, OkStoresTheChosenVariantAndThePlaybackInMemory) {
  struct Case {
    const char* name;
    int click;  // 0: none
    const char* compression;
    WORD bitCount;
  };
  const Case cases[] = {
      {"YUV Truncated", 201, "0", kBitCountTruncated},
      {"YUV Packed", 202, "1", kBitCountPacked},
      {"YUV Compressed", 203, "2", kBitCountCompressed},
      {"no click keeps the variant", 0, "1", kBitCountPacked},
  };
  Install();
  for (const Case& c : cases) {
    // The case before has stored its own variant, so the file goes back to 1 here; the no-click
    // case would otherwise start from 2.
    WriteSystemIni("[VAVIRAVE.DRV]\nCompression=1\nPlayback=2\n");
    ScriptedUser user;
    user.Then([&](hosted::DialogSession& d) {
      if (c.click != 0) d.Click(c.click);
      d.Click(IDOK);
    });
    vfw::Compressor* ic = OpenCodec();
    EXPECT_EQ(vfw::ICConfigure(ic, 0), 1) << c.name;
    EXPECT_EQ(Setting("VAVIRAVE.DRV", "Compression"), c.compression) << c.name;
    EXPECT_EQ(Setting("VAVIRAVE.DRV", "Playback"), "2") << c.name;
    EXPECT_EQ(ProposedBitCount(ic), c.bitCount) << c.name;
    vfw::ICClose(ic);
  }
}

TEST_F(ConfigTest, TheEndOfTheSessionClosesConfigureLikeCancel) {
  WriteSystemIni("[VAVIRAVE.DRV]\nCompression=2\n");
  Install();
  ScriptedUser user;
  user.Then([](hosted::DialogSession& d) {
    d.Click(201);
    d.EndSession();
  });
  vfw::Compressor* ic = OpenCodec();
  EXPECT_EQ(vfw::ICConfigure(ic, 0), 2);
  EXPECT_EQ(Setting("VAVIRAVE.DRV", "Compression"), "2");
  // The file had no Playback key, so its absence shows that nothing was written, not even a
  // default.
  EXPECT_EQ(Setting("VAVIRAVE.DRV", "Playback"), "(none)");
  vfw::ICClose(ic);
}

// Other tasks may use the driver while the dialog runs; they see the old
// variant until OK.
TEST_F(ConfigTest, OtherCallsWhileConfigureIsOpenSeeTheChoiceOnlyAfterOk) {
  WriteSystemIni("[VAVIRAVE.DRV]\nCompression=2\n");
  Install();
  vfw::Compressor* other = OpenCodec();
  WORD beforeOk = 0;
  WORD afterOk = 0;
  ScriptedUser user;
  user.Then([&](hosted::DialogSession& d) {
    d.Click(201);
    // The click on 201 has moved the check mark and nothing else, so the other instance still
    // proposes variant 2.
    beforeOk = ProposedBitCount(other);
    d.Click(IDOK);
    afterOk = ProposedBitCount(other);
  });
  vfw::Compressor* ic = OpenCodec();
  EXPECT_EQ(vfw::ICConfigure(ic, 0), 1);
  EXPECT_EQ(beforeOk, kBitCountCompressed);
  EXPECT_EQ(afterOk, kBitCountTruncated);
  vfw::ICClose(ic);
  vfw::ICClose(other);
}

TEST_F(ConfigTest, AFailedWriteKeepsTheChoiceInMemoryAndTheFileWhole) {
  const std::string file = "[VAVIRAVE.DRV]\nCompression=2\nPlayback=1\n[other]\nkey=value\n";
  WriteSystemIni(file);
  Install();
  // The first profile write fails; the dialog must still answer OK and put variant 1 in force.
  hosted::FailProfileWriteAt(1);
  ScriptedUser user;
  user.Then([](hosted::DialogSession& d) {
    d.Click(202);
    d.Click(IDOK);
  });
  vfw::Compressor* ic = OpenCodec();
  EXPECT_EQ(vfw::ICConfigure(ic, 0), 1);
  EXPECT_EQ(ProposedBitCount(ic), kBitCountPacked);
  // The first write failed; the second (Playback, unchanged) went through.
  EXPECT_EQ(Setting("VAVIRAVE.DRV", "Compression"), "2");
  EXPECT_EQ(Setting("other", "key"), "value");
  vfw::ICClose(ic);
}

// A module file without a version resource shows a version line of zeros.
TEST_F(ConfigTest, WithoutAVersionResourceTheLineReadsZeros) {
  // The image holds a bare pointer to this text, so the string is static and outlives the test
  // body.
  static const std::string dialogsOnly = [] {
    const std::string_view script = kVaviraveResourceScript;
    // Everything before the first dialog is cut off. If the marker were missing, find would give
    // npos and substr would throw.
    return std::string(script.substr(script.find("100 DIALOG")));
  }();
  ModuleImage image = kVaviraveModule;
  image.resourceScript = dialogsOnly.c_str();
  Install(image);
  std::string version;
  ScriptedUser user;
  // The script reads the line and clicks nothing; the dialog then ends as cancelled, hence the 2
  // below.
  user.Then([&](hosted::DialogSession& d) { version = d.Text(200); });
  vfw::Compressor* ic = OpenCodec();
  EXPECT_EQ(vfw::ICConfigure(ic, 0), 2);
  EXPECT_EQ(version, "Version 0.0.0.0");
  vfw::ICClose(ic);
}

}  // namespace
