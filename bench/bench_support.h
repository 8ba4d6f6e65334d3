// Helpers shared by the codec benchmarks: baselines timed in the same
// process, and the counters every codec benchmark reports.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "codec/dib_pixels.h"

// Seconds per call of `work` in the fastest of ten rounds of at least 20 ms,
// after one warm-up call: a baseline timed once must not take the ratio of
// every benchmark with it when another process briefly shares the core.
inline double SecondsPerCall(const std::function<void()>& work) {
  using Clock = std::chrono::steady_clock;
  work();
  double fastest = 0;
  for (int round = 0; round < 10; ++round) {
    const auto start = Clock::now();
    Clock::duration elapsed{};
    size_t calls = 0;
    do {
      work();
      ++calls;
      elapsed = Clock::now() - start;
    } while (elapsed < std::chrono::milliseconds(20));
    const double seconds = std::chrono::duration<double>(elapsed).count() / static_cast<double>(calls);
    if (round == 0 || seconds < fastest) fastest = seconds;
  }
  return fastest;
}

// memcpy of `bytes` between two buffers, timed once per process for each size.
inline double MemcpySeconds(size_t bytes) {
  static std::map<size_t, double> measured;
  const auto found = measured.find(bytes);
  if (found != measured.end()) return found->second;
  std::vector<uint8_t> from(bytes, 1);
  std::vector<uint8_t> to(bytes);
  const double seconds = SecondsPerCall([&] {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  });
  measured.emplace(bytes, seconds);
  return seconds;
}

// Millions of `items` per second of the benchmark's own time.
inline void SetMillionsPerSecond(benchmark::State& state, const char* name, uint64_t items) {
  state.counters[name] = benchmark::Counter(
      static_cast<double>(items) * static_cast<double>(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate);
}

// The speed of one iteration as a multiple of a baseline call that takes
// baselineSeconds: above 1 is faster than the baseline.
inline void SetBaselineRatio(benchmark::State& state, const char* name, double baselineSeconds) {
  state.counters[name] = benchmark::Counter(
      baselineSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Mpix_per_s, and x_memcpy against a memcpy of the bytes one iteration writes.
inline void SetPixelCounters(benchmark::State& state, uint64_t pixels, size_t outputBytes) {
  SetMillionsPerSecond(state, "Mpix_per_s", pixels);
  SetBaselineRatio(state, "x_memcpy", MemcpySeconds(outputBytes));
}

struct Dib {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> colourTable;  // 256 entries, for 8-bit pixels
};

// Gradients with a little noise: the Compressed codes depend on the
// picture, and video is mostly smooth with grain on top.
inline Dib TestDib(uint16_t bitCount, uint16_t width, uint16_t height) {
  std::mt19937 generator(2024);
  std::uniform_int_distribution<int> grain(0, 15);
  Dib dib;
  for (unsigned i = 0; i < 256; ++i) {
    dib.colourTable.insert(
        dib.colourTable.end(),
        {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3), 0});
  }
  const unsigned bytesPerPixel = bitCount / 8u;
  const size_t stride = DibStride(width, bytesPerPixel);
  dib.pixels.assign(stride * height, 0);
  for (unsigned row = 0; row < height; ++row) {
    for (unsigned x = 0; x < width; ++x) {
      const auto blue = static_cast<uint8_t>(x * 255 / width);
      const auto green = static_cast<uint8_t>(row * 255 / height);
      const auto red =
          static_cast<uint8_t>((x + row) / 4 + static_cast<unsigned>(grain(generator)));
      uint8_t* p = dib.pixels.data() + row * stride + x * bytesPerPixel;
      if (bitCount == 8) {
        p[0] = static_cast<uint8_t>(blue / 2 + green / 4 + red / 4);
      } else if (bitCount == 16) {
        const unsigned word =
            unsigned{red} >> 3 << 10 | unsigned{green} >> 3 << 5 | unsigned{blue} >> 3;
        p[0] = static_cast<uint8_t>(word);
        p[1] = static_cast<uint8_t>(word >> 8);
      } else {
        p[0] = blue;
        p[1] = green;
        p[2] = red;
      }
    }
  }
  return dib;
}
