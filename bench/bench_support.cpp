#include "bench/bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>

#include <time.h>

#include "codec/yuv_to_rgb_tables.h"

namespace {

using Clock = std::chrono::steady_clock;

// Long enough that a round is not one clock tick, short enough that a
// half-second benchmark holds a few hundred of them.
constexpr Clock::duration kRound = std::chrono::milliseconds(2);

// The value at fraction `at` (0 to 1) of the sorted values.
double Quantile(std::vector<double>& values, double at) {
  const auto index = static_cast<size_t>(at * static_cast<double>(values.size() - 1) + 0.5);
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return values[index];
}

double Seconds(RoundClock clock) {
  if (clock == RoundClock::Wall) return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

Peer MemcpyPeer(size_t bytes) {
  auto from = std::make_shared<std::vector<uint8_t>>(bytes, 1);
  auto to = std::make_shared<std::vector<uint8_t>>(bytes);
  return {"x_memcpy", [from, to] {
            std::memcpy(to->data(), from->data(), from->size());
            benchmark::DoNotOptimize(to->data());
            benchmark::ClobberMemory();
          }};
}

void RunBesidePeers(benchmark::State& state, const std::function<void()>& ours, const std::vector<Peer>& peers,
                    RoundClock clock) {
  for (const Peer& peer : peers) peer.call();  // first touch of the peers' buffers
  std::vector<std::vector<double>> ratios(peers.size());
  size_t calls = 0;
  double roundStart = 0;
  Clock::time_point roundWallStart{};
  // Inside the loop the benchmark's clock stops for the peers; after it, it has stopped.
  const auto closeRound = [&](bool inLoop) {
    const double ourSeconds = Seconds(clock) - roundStart;
    if (inLoop) state.PauseTiming();
    for (size_t i = 0; i < peers.size(); ++i) {
      const double start = Seconds(clock);
      for (size_t call = 0; call < calls; ++call) peers[i].call();
      ratios[i].push_back((Seconds(clock) - start) / ourSeconds);
    }
    calls = 0;
    if (inLoop) state.ResumeTiming();
  };
  for (auto _ : state) {
    if (calls == 0) {
      roundWallStart = Clock::now();
      roundStart = Seconds(clock);
    }
    ours();
    ++calls;
    if (Clock::now() - roundWallStart >= kRound) closeRound(true);
  }
  if (calls != 0) closeRound(false);
  for (size_t i = 0; i < peers.size(); ++i) SetRatioCounters(state, peers[i].counter, std::move(ratios[i]));
}

void SetRatioCounters(benchmark::State& state, const std::string& counter, std::vector<double> ratios) {
  if (ratios.empty()) return;
  state.counters[counter] = benchmark::Counter(Quantile(ratios, 0.5), benchmark::Counter::kAvgThreads);
  state.counters[counter + "_lo"] = benchmark::Counter(Quantile(ratios, 0.25), benchmark::Counter::kAvgThreads);
  state.counters[counter + "_hi"] = benchmark::Counter(Quantile(ratios, 0.75), benchmark::Counter::kAvgThreads);
}

const uint16_t* YuvToRgbTable() {
  static const std::vector<uint16_t> table = [] {
    std::vector<uint16_t> filled(kYuvToRgbEntries);
    FillYuvToRgbTable(filled.data());
    return filled;
  }();
  return table.data();
}

void SetMillionsPerSecond(benchmark::State& state, const char* name, uint64_t items) {
  state.counters[name] = benchmark::Counter(
      static_cast<double>(items) * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
