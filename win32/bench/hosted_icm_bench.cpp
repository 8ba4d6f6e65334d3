// The Linux build's side of the Wine benchmark: the same calls as
// wine_icm_bench.cpp through the hosted caller side, printed the same way.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "driver/module/module_image.h"
#include "platform/hosted/hosted_system.h"
#include "win32/tests/frame_timing.h"
#include "win32/tests/hosted_codec.h"

int main() {
  // The process id in the name keeps benchmarks that run at the same time out of each other's
  // settings.
  const std::filesystem::path windows =
      std::filesystem::temp_directory_path() / ("vavirave-icm-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(windows);
  hosted::SetWindowsDirectory(windows.string());
  int status = 0;
  for (int variant = 0; variant < kVariantCount; ++variant) {
    // The temporary stream closes at the end of this statement, so the setting is on disk before
    // the driver is installed and opened.
    std::ofstream(windows / "system.ini") << "[VAVIRAVE.DRV]\nCompression=" << variant << "\n";
    // Made anew on each pass, so every variant installs and opens the driver after its own setting
    // is written.
    vfw::DriverManager manager;
    manager.Install(kVaviraveModule);
    HostedCodec codec{vfw::ICOpen(manager, mmioFOURCC('v', 'i', 'd', 'c'), kZyuv, ICMODE_COMPRESS)};
    const FrameTimes times = codec.ic != nullptr ? TimeFrame<BITMAPINFOHEADER>(codec, kTimedCase, kTimedCalls)
                                                 : FrameTimes{0, 0, "ICOpen failed"};
    if (codec.ic != nullptr) vfw::ICClose(codec.ic);
    if (!times.failure.empty()) {
      std::fprintf(stderr, "%s: %s\n", kVariantNames[variant], times.failure.c_str());
      // A failed variant makes the exit status 1, but the remaining ones still run and the
      // directory is still removed.
      status = 1;
      continue;
    }
    // Seconds become milliseconds: 0.0025 prints as 2.5000.
    std::printf("%s %.4f %.4f\n", kVariantNames[variant], times.compressSeconds * 1e3, times.decompressSeconds * 1e3);
  }
  std::filesystem::remove_all(windows);
  return status;
}
