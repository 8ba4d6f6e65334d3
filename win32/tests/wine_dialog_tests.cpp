// The driver's dialogs on a real screen (Xvfb): each test shows one from the
// main thread, as a program does, while a watcher thread checks what the
// dialog shows, keeps a screenshot of it, and leaves the runner script the
// places to click with the mouse (xdotool).
#include "win32/tests/wine_dialog_tests.h"

#include <functional>

#include "driver/resources/vavirave_version.h"
#include "win32/tests/wine_check.h"
#include "win32/tests/wine_screen.h"
#include "win32/tests/wine_vfw.h"

namespace {

constexpr DWORD kAppearWait = 20000;
constexpr DWORD kClickWait = 30000;
constexpr int kVersionLine = 200;
constexpr int kVgaButton = 101;
constexpr int kOverlayButton = 102;
constexpr int kPackedButton = 202;
constexpr int kCompressedButton = 203;

struct Watch {
  const char* caption;
  std::string name;         // of the screenshot and the click list
  std::vector<int> clicks;  // control ids, in order
  std::function<void(HWND, std::vector<std::string>&)> inspect;
  std::vector<std::string> problems;
};

DWORD WINAPI WatchDialog(void* param) {
  auto& watch = *static_cast<Watch*>(param);
  HWND dialog = WaitForWindow(watch.caption, kAppearWait);
  if (dialog == nullptr) {
    watch.problems.push_back(std::string("no window \"") + watch.caption + "\" appeared");
    return 0;
  }
  watch.inspect(dialog, watch.problems);
  const std::string stem = Options().workFolder + "\\" + watch.name;
  if (!SaveScreenshot(dialog, stem + ".bmp")) watch.problems.push_back("no screenshot saved");
  if (!WriteClicks(dialog, watch.clicks, stem + ".click")) watch.problems.push_back("no click list written");
  const DWORD start = GetTickCount();
  while (IsWindow(dialog) && GetTickCount() - start < kClickWait) Sleep(50);
  if (IsWindow(dialog)) {
    watch.problems.push_back("nobody clicked: closed by the test");
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  }
  return 0;
}

// Shows the dialog through `show` while the watcher works it; the result of
// `show`, with the watcher's findings reported as failures.
LRESULT WithWatcher(Watch& watch, const std::function<LRESULT()>& show) {
  HANDLE thread = CreateThread(nullptr, 0, WatchDialog, &watch, 0, nullptr);
  const LRESULT result = show();
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  for (const std::string& problem : watch.problems) Fail(watch.name + ": " + problem);
  return result;
}

void Expect(bool condition, const std::string& what, std::vector<std::string>& problems) {
  if (!condition) problems.push_back(what);
}

int Setting(const char* key) { return static_cast<int>(GetPrivateProfileIntA("VAVIRAVE.DRV", key, -1, "system.ini")); }

// Choosing "YUV Packed" and OK stores variant 1, and the next load of the
// driver compresses to it.
void ConfigureStoresTheChosenVariant() {
  HIC ic = ICOpen(ICTYPE_VIDEO, kZyuv, ICMODE_COMPRESS);
  if (!ExpectTrue(ic != nullptr, "ICOpen failed")) return;
  Watch watch{"Configure",
              "configure",
              {kPackedButton, IDOK},
              [](HWND dialog, std::vector<std::string>& problems) {
                Expect(ControlText(dialog, kVersionLine) == std::string("Version ") + kVaviraveVersion,
                       "the version line reads \"" + ControlText(dialog, kVersionLine) + "\"", problems);
                Expect(IsDlgButtonChecked(dialog, kCompressedButton) == BST_CHECKED,
                       "YUV Compressed is not checked at first", problems);
              },
              {}};
  const LRESULT result = WithWatcher(watch, [ic] { return ICConfigure(ic, nullptr); });
  ICClose(ic);
  ExpectEq(result, LRESULT{1}, "ICConfigure after OK");
  ExpectEq(Setting("Compression"), 1, "Compression in system.ini");

  ic = ICOpen(ICTYPE_VIDEO, kZyuv, ICMODE_COMPRESS);
  BITMAPINFOHEADER rgb{sizeof rgb, 64, 48, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  BITMAPINFOHEADER zyuv{};
  if (ic != nullptr) ICCompressGetFormat(ic, &rgb, &zyuv);
  ExpectEq(zyuv.biBitCount, WORD{21}, "biBitCount proposed after choosing Packed");
  if (ic != nullptr) ICClose(ic);
}

void AboutShowsTheDriversName() {
  HIC ic = ICOpen(ICTYPE_VIDEO, kZyuv, ICMODE_QUERY);
  if (!ExpectTrue(ic != nullptr, "ICOpen failed")) return;
  Watch watch{"VAVIRAVE.DRV",
              "about",
              {IDOK},
              [](HWND box, std::vector<std::string>& problems) {
                Expect(HasChildWithText(box, "Arvant Video Compressor"), "the box does not say Arvant Video Compressor",
                       problems);
              },
              {}};
  const LRESULT result = WithWatcher(watch, [ic] { return ICAbout(ic, nullptr); });
  ICClose(ic);
  ExpectEq(result, ICERR_OK, "ICAbout");
}

// DRV_CONFIGURE on a configuration-only open: without the board the
// Playback Setup dialog offers only the VGA and stores nothing.
void PlaybackSetupWithoutTheBoard() {
  HDRVR driver = OpenDriver(L"vavirave.dll", nullptr, 0);
  if (!ExpectTrue(driver != nullptr, "OpenDriver failed")) return;
  const int playbackBefore = Setting("Playback");
  Watch watch{"Playback Setup",
              "playback",
              {IDOK},
              [](HWND dialog, std::vector<std::string>& problems) {
                Expect(ControlText(dialog, kVersionLine) == std::string("Version ") + kVaviraveVersion,
                       "the version line reads \"" + ControlText(dialog, kVersionLine) + "\"", problems);
                Expect(IsDlgButtonChecked(dialog, kVgaButton) == BST_CHECKED, "VGA playback is not checked", problems);
                Expect(!IsWindowEnabled(GetDlgItem(dialog, kOverlayButton)), "overlay playback can be chosen",
                       problems);
              },
              {}};
  const LRESULT result = WithWatcher(watch, [driver] { return SendDriverMessage(driver, DRV_CONFIGURE, 0, 0); });
  CloseDriver(driver, 0, 0);
  ExpectEq(result, LRESULT{DRVCNF_OK}, "DRV_CONFIGURE");
  ExpectEq(Setting("Playback"), playbackBefore, "Playback in system.ini");
}

constexpr WineTest kTests[] = {
    {"ConfigureStoresTheChosenVariant", ConfigureStoresTheChosenVariant},
    {"AboutShowsTheDriversName", AboutShowsTheDriversName},
    {"PlaybackSetupWithoutTheBoard", PlaybackSetupWithoutTheBoard},
};

}  // namespace

int RunDialogTests(const WineTestOptions& options) {
  return RunWineTests(kTests, sizeof kTests / sizeof kTests[0], options);
}
