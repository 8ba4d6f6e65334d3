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
#include <vector>

// Average seconds per call of `work` over at least 0.2 s, after one warm-up call.
inline double SecondsPerCall(const std::function<void()>& work) {
  using Clock = std::chrono::steady_clock;
  work();
  const auto start = Clock::now();
  Clock::duration elapsed{};
  size_t calls = 0;
  do {
    work();
    ++calls;
    elapsed = Clock::now() - start;
  } while (elapsed < std::chrono::milliseconds(200));
  return std::chrono::duration<double>(elapsed).count() / static_cast<double>(calls);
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
