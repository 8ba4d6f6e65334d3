// Information, state, about and configure messages.
#include <cstring>

#include "tests/driver/driver_fixture.h"

namespace {

// Checks the messages that describe or configure the driver rather than handle frames:
// information, the state block, the about box, the configure dialog and the messages it does not
// support. Buffers are filled with 0x88 first, so the tests see both what the driver writes and
// where it stops. Settings come from system.ini when the module loads, so a test that changes them
// writes the file before opening a codec. The dialogs go to handlers that a test installs in the
// hosted system.
TEST_F(DriverTest, GetInfoAnswersTheSizeAndFillsOnlyWhatItOwns) {
  vfw::Compressor* ic = OpenCodec();
  EXPECT_EQ(vfw::ICGetInfo(ic, nullptr, 0), 296);
  ICINFO info;
  std::memset(&info, 0x88, sizeof info);
  // One byte short of 296 answers 0 and writes nothing, not even dwSize.
  EXPECT_EQ(vfw::ICGetInfo(ic, &info, 295), 0);
  EXPECT_EQ(info.dwSize, 0x88888888u);
  EXPECT_EQ(vfw::ICGetInfo(ic, &info, 400), 296);
  EXPECT_EQ(info.dwSize, 296u);
  EXPECT_EQ(info.fccType, mmioFOURCC('v', 'i', 'd', 'c'));
  EXPECT_EQ(info.fccHandler, mmioFOURCC('z', 'y', 'u', 'v'));
  EXPECT_EQ(info.dwFlags, VIDCF_DRAW);  // playback 1 by default
  EXPECT_EQ(info.dwVersion, 0x20000u);
  EXPECT_EQ(info.dwVersionICM, 0x0104u);
  EXPECT_STREQ(info.szName, "VAVIRAVE.DRV");
  EXPECT_STREQ(info.szDescription, "Arvant Video Compressor");
  // Past each terminator, and szDriver, stay as the caller left them.
  EXPECT_EQ(static_cast<uint8_t>(info.szName[13]), 0x88);
  EXPECT_EQ(static_cast<uint8_t>(info.szDescription[24]), 0x88);
  EXPECT_EQ(static_cast<uint8_t>(info.szDriver[0]), 0x88);
  vfw::ICClose(ic);
}

TEST_F(DriverTest, GetInfoFlagsFollowThePlaybackSetting) {
  const struct {
    const char* ini;
    DWORD flags;
  } cases[] = {{"[VAVIRAVE.DRV]\nPlayback=0\n", 0},
               {"[VAVIRAVE.DRV]\nPlayback=1\n", VIDCF_DRAW},
               {"[VAVIRAVE.DRV]\nPlayback=2\n", VIDCF_DRAW},
               {"[other]\nPlayback=0\n", VIDCF_DRAW},
               {"[VAVIRAVE.DRV]\nPlayback=256\n", 0}};
  // Closing the only instance unloads the module, so the next open reads the new file.
  // Playback=256 acts like 0, which fits a value kept in its low byte (256 & 0xFF is 0); a key in
  // another section leaves the default of 1.
  for (const auto& c : cases) {
    WriteSystemIni(c.ini);
    vfw::Compressor* ic = OpenCodec();
    ICINFO info{};
    vfw::ICGetInfo(ic, &info, sizeof info);
    EXPECT_EQ(info.dwFlags, c.flags) << c.ini;
    vfw::ICClose(ic);
  }
}

// The state is 8 bytes: the handler code and four zeros by default. Reading with size 0 asks for
// the length, and sizes 1 to 7 are too small.
TEST_F(DriverTest, StateBlockIsPerInstanceAndGuardsItsSizes) {
  vfw::Compressor* a = OpenCodec();
  vfw::Compressor* b = OpenCodec();
  uint8_t state[12];
  std::memset(state, 0x88, sizeof state);
  EXPECT_EQ(vfw::ICGetState(a, nullptr, 0), 8);
  EXPECT_EQ(vfw::ICGetState(a, state, 0), 8);
  EXPECT_EQ(state[0], 0x88);  // size 0 writes nothing
  EXPECT_EQ(vfw::ICGetState(a, state, 7), 0);
  EXPECT_EQ(state[0], 0x88);
  EXPECT_EQ(vfw::ICGetState(a, state, 12), 8);
  EXPECT_EQ(std::memcmp(state, "zyuv\0\0\0\0", 8), 0);
  EXPECT_EQ(state[8], 0x88);

  const uint8_t mine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(vfw::ICSetState(a, mine, 0), 0);
  EXPECT_EQ(vfw::ICSetState(a, mine, 7), 0);
  // Only the first 8 of the 9 bytes are taken, and the answer is the count taken.
  EXPECT_EQ(vfw::ICSetState(a, mine, 9), 8);
  vfw::ICGetState(a, state, 8);
  EXPECT_EQ(std::memcmp(state, mine, 8), 0);
  vfw::ICGetState(b, state, 8);
  EXPECT_EQ(std::memcmp(state, "zyuv\0\0\0\0", 8), 0) << "another instance's state changed";
  // A null pointer restores the default state whatever the size; 5 would be too short for a real
  // block.
  EXPECT_EQ(vfw::ICSetState(a, nullptr, 5), 8);
  vfw::ICGetState(a, state, 8);
  EXPECT_EQ(std::memcmp(state, "zyuv\0\0\0\0", 8), 0);
  vfw::ICClose(a);
  vfw::ICClose(b);
}

TEST_F(DriverTest, AboutShowsItsBoxAndQueriesShowNothing) {
  int boxes = 0;
  hosted::SetMessageBoxHandler([&](HWND owner, const char* text, const char* caption, UINT type) {
    ++boxes;
    EXPECT_EQ(owner, 0x1234);
    EXPECT_STREQ(text, "Arvant Video Compressor");
    EXPECT_STREQ(caption, "VAVIRAVE.DRV");
    EXPECT_EQ(type, MB_OK | MB_ICONINFORMATION);
    return IDOK;
  });
  int dialogs = 0;
  hosted::SetDialogHandler([&](HINSTANCE, LPCSTR name, HWND, DLGPROC, LPARAM) {
    ++dialogs;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(name), 200u);
    // Two different results show that ICConfigure returns what the dialog answered rather than a
    // fixed code.
    return dialogs == 1 ? 1 : 2;
  });
  vfw::Compressor* ic = OpenCodec();
  EXPECT_EQ(vfw::ICQueryAbout(ic), ICERR_OK);
  EXPECT_EQ(vfw::ICQueryConfigure(ic), ICERR_OK);
  // Checked before any real call, since either query could otherwise open a window unnoticed.
  EXPECT_EQ(boxes + dialogs, 0);
  // Only all 32 bits set count as the query.
  EXPECT_EQ(vfw::ICAbout(ic, 0x1234), ICERR_OK);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(vfw::ICConfigure(ic, 0), 1);
  EXPECT_EQ(vfw::ICConfigure(ic, 0), 2);
  EXPECT_EQ(dialogs, 2);
  vfw::ICClose(ic);
}

// No dialog handler is installed here, so the dialog cannot be shown and its failure value of -1
// reaches the caller.
TEST_F(DriverTest, ConfigureWithoutAScreenAnswersMinusOne) {
  vfw::Compressor* ic = OpenCodec();
  EXPECT_EQ(vfw::ICConfigure(ic, 0), -1);
  vfw::ICClose(ic);
}

TEST_F(DriverTest, UnsupportedMessagesAnswerMinusOne) {
  vfw::Compressor* ic = OpenCodec();
  // The bare numbers at the end have no named message, so they must get the same answer as the
  // known but unsupported ones.
  for (UINT message : {ICM_DRAW_GET_PALETTE,   ICM_DRAW_UPDATE,
                       ICM_DRAW_START,         ICM_DRAW_STOP,
                       ICM_DRAW_BITS,          ICM_DECOMPRESS_SET_PALETTE,
                       ICM_DRAW_GETTIME,       ICM_DRAW_SETTIME,
                       ICM_DRAW_FLUSH,         ICM_DRAW_RENDERBUFFER,
                       ICM_DRAW_START_PLAY,    ICM_DRAW_STOP_PLAY,
                       ICM_GETBUFFERSWANTED,   ICM_GETDEFAULTKEYFRAMERATE,
                       ICM_DRAW_CHANGEPALETTE, ICM_GETERRORTEXT,
                       ICM_GETDEFAULTQUALITY,  ICM_GETQUALITY,
                       ICM_SETQUALITY,         UINT{0x4001},
                       UINT{0x7FFF},           UINT{0xFFFF}})
    EXPECT_EQ(vfw::ICSendMessage(ic, message, 0, 0), ICERR_UNSUPPORTED) << std::hex << message;
  // Null headers make no difference: the answer is ICERR_UNSUPPORTED, not ICERR_BADFORMAT.
  EXPECT_EQ(vfw::ICDecompressGetPalette(ic, nullptr, nullptr), ICERR_UNSUPPORTED);
  vfw::ICClose(ic);
}

}  // namespace
