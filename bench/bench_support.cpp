#include "bench/bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include <sched.h>
#include <time.h>

#include "codec/yuv_to_rgb_tables.h"

namespace {

using Clock = std::chrono::steady_clock;

// Long enough that a round is not one clock tick, short enough that a
// half-second benchmark holds a few hundred of them.
constexpr Clock::duration kRound = std::chrono::milliseconds(2);

// The value at fraction `at` (0 to 1) of the sorted values.
double Quantile(std::vector<double>& values, double at) {
  // Adding 0.5 rounds to the nearest index: for 10 values at 0.25, 9 * 0.25 + 0.5 = 2.75 gives
  // index 2. An empty vector would wrap size() - 1; SetRatioCounters returns before that can
  // happen.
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

// The largest data cache of one core, and the largest of all (the last
// level, which the cores share).
size_t CacheBytes(bool ownOnly) {
  size_t largest = 0;
  for (const auto& cache : benchmark::CPUInfo::Get().caches) {
    if (cache.type == "Instruction" || (ownOnly && cache.num_sharing > 1)) continue;
    largest = std::max(largest, static_cast<size_t>(cache.size));
  }
  return largest;
}

}  // namespace

Peer MemcpyPeer(size_t bytes) {
  const bool outOfCache = bytes > CacheBytes(true);
  // Pairs of buffers that together hold twice the last-level cache: by the
  // time a pair comes round again, it has left the cache.
  const size_t pairs = outOfCache ? std::max<size_t>(2, 2 * CacheBytes(false) / (2 * bytes) + 1) : 1;
  struct Ring {
    std::vector<std::vector<uint8_t>> from, to;
    size_t next = 0;
  };
  auto ring = std::make_shared<Ring>();
  for (size_t i = 0; i < pairs; ++i) {
    ring->from.emplace_back(bytes, 1);
    ring->to.emplace_back(bytes, 0);
  }
  return {outOfCache ? "x_memcpy_dram" : "x_memcpy", [ring] {
            const size_t i = ring->next;
            ring->next = (i + 1) % ring->from.size();
            std::memcpy(ring->to[i].data(), ring->from[i].data(), ring->from[i].size());
            benchmark::DoNotOptimize(ring->to[i].data());
            benchmark::ClobberMemory();
          }};
}

namespace {

// Removes its folder when destroyed, at the program's end; an uncaught
// exception skips the destructors, so the terminate handler removes it too.
struct OwnedFolder {
  std::filesystem::path path;
  std::terminate_handler previous = nullptr;

  OwnedFolder() {
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vavirave-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
    path = pattern;
    previous = std::set_terminate(OnTerminate);
  }
  ~OwnedFolder() { Remove(); }
  void Remove() const {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  static OwnedFolder& Instance() {
    static OwnedFolder folder;
    return folder;
  }
  [[noreturn]] static void OnTerminate() {
    Instance().Remove();
    if (Instance().previous != nullptr) Instance().previous();
    std::abort();
  }
};

}  // namespace

const std::filesystem::path& RunFolder() { return OwnedFolder::Instance().path; }

unsigned AllowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

void RunBesidePeers(benchmark::State& state, const std::function<void()>& ours, const std::vector<Peer>& peers,
                    RoundClock clock) {
  for (const Peer& peer : peers) peer.call();  // first touch of the peers' buffers
  ours();
  std::vector<std::vector<double>> ratios(peers.size());
  size_t calls = 0;
  double roundStart = 0;
  Clock::time_point roundWallStart{};
  // Inside the loop the benchmark's clock stops for the peers; after it, it has stopped.
  const auto closeRound = [&](bool inLoop) {
    const double ourSeconds = Seconds(clock) - roundStart;
    if (inLoop) state.PauseTiming();
    for (size_t i = 0; i < peers.size(); ++i) {
      peers[i].call();
      const double start = Seconds(clock);
      for (size_t call = 0; call < calls; ++call) peers[i].call();
      ratios[i].push_back((Seconds(clock) - start) / ourSeconds);
    }
    calls = 0;
    if (inLoop) {
      ours();
      state.ResumeTiming();
    }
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
  // Built once even when several benchmark threads arrive together, and not changed afterwards, so
  // they can all read it.
  static const std::vector<uint16_t> table = [] {
    std::vector<uint16_t> filled(kYuvToRgbEntries);
    FillYuvToRgbTable(filled.data());
    return filled;
  }();
  return table.data();
}

void SetMillionsPerSecond(benchmark::State& state, const char* name, uint64_t items) {
  state.counters[name] = benchmark::Counter(static_cast<double>(items) * static_cast<double>(state.iterations()) / 1e6,
                                            benchmark::Counter::kIsRate);
}
