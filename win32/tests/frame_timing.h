// One picture through one compressor many times, as a capture or playback
// program runs a sequence: begun once, then frame after frame, each call
// timed. The Wine benchmark (the DLL under msvfw32) and its hosted twin (the
// Linux build's caller side) both run this, so their times compare call for
// call.
#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "win32/tests/frame_coding.h"

struct FrameTimes {
  double compressSeconds = 0;  // the median of the calls
  double decompressSeconds = 0;
  std::string failure;  // the first call that failed; empty when none did
};

inline double MedianSeconds(std::vector<double> seconds) {
  std::nth_element(seconds.begin(), seconds.begin() + static_cast<std::ptrdiff_t>(seconds.size() / 2), seconds.end());
  return seconds[seconds.size() / 2];
}

// `calls` ICCompress and then `calls` ICDecompress calls of the case.
template <typename Header, typename Codec>
FrameTimes TimeFrame(Codec& codec, const FrameCase& c, int calls) {
  using Clock = std::chrono::steady_clock;
  FrameInput<Header> frame = MakeFrameInput<Header>(c);
  FrameTimes times;
  auto failed = [&](const char* call, long result) {
    times.failure = std::string(call) + " answered " + std::to_string(result);
    return times;
  };
  auto timed = [&](auto call) {
    std::vector<double> seconds;
    long result = 0;
    for (int i = 0; i < calls && result == 0; ++i) {
      const auto start = Clock::now();
      result = call();
      seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return std::make_pair(result, MedianSeconds(seconds));
  };

  Header zyuv{};
  if (long r = codec.CompressGetFormat(&frame.format.header, &zyuv); r != 0) return failed("ICCompressGetFormat", r);
  const long size = codec.CompressGetSize(&frame.format.header, &zyuv);
  if (size <= 0) return failed("ICCompressGetSize", size);
  if (long r = codec.CompressBegin(&frame.format.header, &zyuv); r != 0) return failed("ICCompressBegin", r);
  std::vector<uint8_t> compressed(static_cast<size_t>(size));
  const auto [compressResult, compressSeconds] =
      timed([&] { return codec.Compress(&zyuv, compressed.data(), &frame.format.header, frame.pixels.data()); });
  if (compressResult != 0) return failed("ICCompress", compressResult);
  if (long r = codec.CompressEnd(); r != 0) return failed("ICCompressEnd", r);

  Header rgb{};
  if (long r = codec.DecompressGetFormat(&zyuv, &rgb); r != 0) return failed("ICDecompressGetFormat", r);
  if (long r = codec.DecompressBegin(&zyuv, &rgb); r != 0) return failed("ICDecompressBegin", r);
  std::vector<uint8_t> decompressed(DibStride(rgb.biWidth, rgb.biBitCount) * static_cast<uint32_t>(rgb.biHeight));
  const auto [decompressResult, decompressSeconds] =
      timed([&] { return codec.Decompress(&zyuv, compressed.data(), &rgb, decompressed.data()); });
  if (decompressResult != 0) return failed("ICDecompress", decompressResult);
  if (long r = codec.DecompressEnd(); r != 0) return failed("ICDecompressEnd", r);
  times.compressSeconds = compressSeconds;
  times.decompressSeconds = decompressSeconds;
  return times;
}

// The benchmark's picture, and how many calls of each kind a run times.
inline constexpr FrameCase kTimedCase = {"24-bit 1920x1080", 1920, 1080, 24};
inline constexpr int kTimedCalls = 31;
