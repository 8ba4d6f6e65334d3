// Helpers shared by the codec benchmarks: peers timed beside our routines in
// the same run, and the counters every codec benchmark reports.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "codec/dib_pixels.h"

// A routine our speed is given against: the counter it names and one call.
struct Peer {
  std::string counter;
  std::function<void()> call;
};

// memcpy of `bytes` between two buffers of its own. While both fit in one
// core's cache together the copy stays there ("x_memcpy"); larger copies go
// round buffers twice the size of the last-level cache, so that each reads
// and writes memory ("x_memcpy_dram"): the bound memory bandwidth sets.
Peer MemcpyPeer(size_t bytes);

// The processors the affinity mask lets this process run on (at least 1):
// what a run pinned with taskset has, unlike hardware_concurrency().
unsigned AllowedCores();

// A folder of this run's own for the benchmarks' files, on /dev/shm (else
// the temporary folder), made at the first call and removed with all in it
// when the program ends: normally, or through std::terminate.
const std::filesystem::path& RunFolder();

// What a round is timed by: the processor time of the calling thread, which
// leaves out the time another process holds the core; or the wall clock, for
// work that runs on threads of its own.
enum class RoundClock { Thread, Wall };

// The benchmark's loop over `ours`, interleaved with each peer: after every
// round of our calls (about 2 ms of them) each peer makes as many calls,
// timed the same way with the benchmark's clock paused. A busy machine then
// slows both sides of a round alike. Each side's round starts with one
// untimed call, so that neither is timed on a cache the other has filled
// with its own working set. For each peer, `counter` is the median
// of the rounds' ratios (peer time over ours: above 1 is faster than the
// peer) and `counter_lo`, `counter_hi` its quartiles. With several threads
// each times its own rounds and the counters are their average.
void RunBesidePeers(benchmark::State& state, const std::function<void()>& ours, const std::vector<Peer>& peers,
                    RoundClock clock = RoundClock::Thread);

// `counter` as the median of `ratios` and `counter_lo`, `counter_hi` as
// their quartiles, averaged over the benchmark's threads.
void SetRatioCounters(benchmark::State& state, const std::string& counter, std::vector<double> ratios);

// The YUV to RGB555 table the driver builds, built once.
const uint16_t* YuvToRgbTable();

// Millions of `items` per second of the benchmark's own time.
void SetMillionsPerSecond(benchmark::State& state, const char* name, uint64_t items);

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
    dib.colourTable.insert(dib.colourTable.end(),
                           {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3), 0});
  }
  const unsigned bytesPerPixel = bitCount / 8u;
  const size_t stride = DibStride(width, bytesPerPixel);
  dib.pixels.assign(stride * height, 0);
  for (unsigned row = 0; row < height; ++row) {
    for (unsigned x = 0; x < width; ++x) {
      const auto blue = static_cast<uint8_t>(x * 255 / width);
      const auto green = static_cast<uint8_t>(row * 255 / height);
      const auto red = static_cast<uint8_t>((x + row) / 4 + static_cast<unsigned>(grain(generator)));
      uint8_t* p = dib.pixels.data() + row * stride + x * bytesPerPixel;
      if (bitCount == 8) {
        p[0] = static_cast<uint8_t>(blue / 2 + green / 4 + red / 4);
      } else if (bitCount == 16) {
        const unsigned word = unsigned{red} >> 3 << 10 | unsigned{green} >> 3 << 5 | unsigned{blue} >> 3;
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
