// The Windows side of the Wine benchmark: ICCompress and ICDecompress of a
// 1920x1080 24-bit picture through msvfw32, per variant. Prints one line per
// variant: its name, then milliseconds per compress and per decompress (the
// median of the calls); run-wine-bench.sh sets them beside the Linux build's.
#include <cstdio>

#include "win32/tests/frame_timing.h"
#include "win32/tests/wine_vfw.h"

int main() {
  int status = 0;
  for (int variant = 0; variant < kVariantCount; ++variant) {
    UseVariant(variant);  // read when the driver loads, at the open
    MsvfwCodec codec{ICOpen(ICTYPE_VIDEO, kZyuv, ICMODE_COMPRESS)};
    const FrameTimes times = codec.ic != nullptr ? TimeFrame<BITMAPINFOHEADER>(codec, kTimedCase, kTimedCalls)
                                                 : FrameTimes{0, 0, "ICOpen failed"};
    if (codec.ic != nullptr) ICClose(codec.ic);
    if (!times.failure.empty()) {
      std::fprintf(stderr, "%s: %s\n", kVariantNames[variant], times.failure.c_str());
      status = 1;
      continue;
    }
    std::printf("%s %.4f %.4f\n", kVariantNames[variant], times.compressSeconds * 1e3, times.decompressSeconds * 1e3);
  }
  UseVariant(2);
  return status;
}
