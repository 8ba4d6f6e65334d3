// The encoders, input to finished frame, beside memcpy of the same output
// and, when installed, libyuv's RGB24 to I420 of the same frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "compress/dib_pixels.h"
#include "compress/encoder_routines.h"
#include "compress/zyuv_formats.h"

#ifdef VAVIRAVE_HAVE_LIBYUV
#include <libyuv.h>
#endif

namespace {

uint16_t Width(const benchmark::State& state) { return static_cast<uint16_t>(state.range(0)); }
uint16_t Height(const benchmark::State& state) { return static_cast<uint16_t>(state.range(1)); }

struct Dib {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> colourTable;  // 256 entries, for 8-bit pixels
};

// Gradients with a little noise: the Compressed codes depend on the
// picture, and video is mostly smooth with grain on top.
Dib TestDib(uint16_t bitCount, uint16_t width, uint16_t height) {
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

#ifdef VAVIRAVE_HAVE_LIBYUV
struct I420Frame {
  std::vector<uint8_t> y, u, v;
};

I420Frame I420Of(uint16_t width, uint16_t height) {
  const size_t chroma = size_t((width + 1) / 2) * ((height + 1) / 2);
  return {std::vector<uint8_t>(size_t{width} * height), std::vector<uint8_t>(chroma),
          std::vector<uint8_t>(chroma)};
}

// The bottom-up DIB flipped to top-down planes, as our encoders flip it.
void LibyuvConvert(const Dib& dib, I420Frame& frame, uint16_t width, uint16_t height) {
  const int chromaWidth = (width + 1) / 2;
  libyuv::RGB24ToI420(dib.pixels.data(), static_cast<int>(DibStride(width, 3)), frame.y.data(),
                      width, frame.u.data(), chromaWidth, frame.v.data(), chromaWidth, width,
                      -int{height});
}

// libyuv on a frame of this size, timed once per process for each size.
double LibyuvSeconds(uint16_t width, uint16_t height) {
  static std::map<std::pair<uint16_t, uint16_t>, double> measured;
  const auto key = std::make_pair(width, height);
  const auto found = measured.find(key);
  if (found != measured.end()) return found->second;
  const Dib dib = TestDib(24, width, height);
  I420Frame frame = I420Of(width, height);
  const double seconds = SecondsPerCall([&] {
    LibyuvConvert(dib, frame, width, height);
    benchmark::DoNotOptimize(frame.y.data());
    benchmark::ClobberMemory();
  });
  measured.emplace(key, seconds);
  return seconds;
}

void BM_LibyuvRGB24ToI420(benchmark::State& state) {
  const uint16_t width = Width(state), height = Height(state);
  const Dib dib = TestDib(24, width, height);
  I420Frame frame = I420Of(width, height);
  for (auto _ : state) {
    LibyuvConvert(dib, frame, width, height);
    benchmark::DoNotOptimize(frame.y.data());
    benchmark::ClobberMemory();
  }
  SetPixelCounters(state, uint64_t{width} * height,
                   frame.y.size() + frame.u.size() + frame.v.size());
}
#endif

void SetEncoderCounters(benchmark::State& state, uint16_t width, uint16_t height,
                        size_t outputBytes) {
  SetPixelCounters(state, uint64_t{width} * height, outputBytes);
#ifdef VAVIRAVE_HAVE_LIBYUV
  SetBaselineRatio(state, "x_libyuv", LibyuvSeconds(width, height));
#endif
}

// /plain runs the plain routines, /fast their vector twins (skipped where
// the processor has none).
bool Skipped(benchmark::State& state, const EncoderRoutines* routines) {
  if (routines != nullptr) return false;
  state.SkipWithError("no vector twins on this processor");
  return true;
}

// Staging and coding together, as Compress runs them for every frame.
void BM_TruncatedPackedFrom24(benchmark::State& state, FormatVariant variant,
                              const EncoderRoutines* routines) {
  if (Skipped(state, routines)) return;
  const uint16_t width = Width(state), height = Height(state);
  const Dib dib = TestDib(24, width, height);
  std::vector<uint8_t> staging(size_t{3} * width * height);
  std::vector<uint8_t> frame(FrameBytesOccupied(variant, width, height));
  for (auto _ : state) {
    routines->stageFrom24(dib.pixels.data(), staging.data(), width, height);
    routines->encodeTruncatedPacked(staging.data(), frame.data(), width, height, width, variant);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  SetEncoderCounters(state, width, height, frame.size());
}

void BM_CompressedFrom(benchmark::State& state, uint16_t bitCount,
                       const EncoderRoutines* routines) {
  if (Skipped(state, routines)) return;
  const uint16_t width = Width(state), height = Height(state);
  const Dib dib = TestDib(bitCount, width, height);
  std::vector<uint8_t> frame(FrameBytesOccupied(Compressed, width, height));
  for (auto _ : state) {
    routines->encodeCompressed(dib.pixels.data(), bitCount, width, height,
                               dib.colourTable.data(), frame.data());
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  SetEncoderCounters(state, width, height, frame.size());
}

void FrameSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({320, 240})->Args({640, 480})->Args({1920, 1080});
}

BENCHMARK_CAPTURE(BM_TruncatedPackedFrom24, Truncated/plain, Truncated, &PlainEncoders())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_TruncatedPackedFrom24, Truncated/fast, Truncated, VectorEncoders())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_TruncatedPackedFrom24, Packed/plain, Packed, &PlainEncoders())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_TruncatedPackedFrom24, Packed/fast, Packed, VectorEncoders())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_CompressedFrom, 8/plain, 8, &PlainEncoders())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_CompressedFrom, 8/fast, 8, VectorEncoders())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_CompressedFrom, 16/plain, 16, &PlainEncoders())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_CompressedFrom, 16/fast, 16, VectorEncoders())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_CompressedFrom, 24/plain, 24, &PlainEncoders())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_CompressedFrom, 24/fast, 24, VectorEncoders())->Apply(FrameSizes);
#ifdef VAVIRAVE_HAVE_LIBYUV
BENCHMARK(BM_LibyuvRGB24ToI420)->Apply(FrameSizes);
#endif

}  // namespace
