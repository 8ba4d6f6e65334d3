// After the setup program's uninstaller: Video for Windows lists no zyuv
// compressor, opens none, and the DLL is gone from this architecture's
// system folder.
#include "win32/tests/wine_removed_tests.h"

#include "win32/tests/wine_vfw.h"

namespace {

void NoDriverIsListedOrOpened() {
  ICINFO info{};
  for (DWORD i = 0; ICInfo(ICTYPE_VIDEO, i, &info); ++i)
    ExpectTrue(info.fccHandler != kZyuv, "ICInfo still lists vidc.zyuv");
  for (const UINT mode : {ICMODE_COMPRESS, ICMODE_DECOMPRESS, ICMODE_QUERY, ICMODE_DRAW}) {
    HIC ic = ICOpen(ICTYPE_VIDEO, kZyuv, mode);
    if (!ExpectTrue(ic == nullptr, "ICOpen still opens vidc.zyuv in mode " + std::to_string(mode))) ICClose(ic);
  }
}

// Only the system folder: the build puts a vavirave.dll beside this program.
void TheDllIsGone() {
  HMODULE module = LoadLibraryExA("vavirave.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!ExpectTrue(module == nullptr, "vavirave.dll still loads from the system folder")) FreeLibrary(module);
}

constexpr WineTest kTests[] = {
    {"NoDriverIsListedOrOpened", NoDriverIsListedOrOpened},
    {"TheDllIsGone", TheDllIsGone},
};

}  // namespace

int RunRemovedTests(const WineTestOptions& options) {
  return RunWineTests(kTests, sizeof kTests / sizeof kTests[0], options);
}
