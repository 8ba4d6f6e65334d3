// The frame decoders and the table builds, beside memcpy of the same output
// and, when installed, libyuv's I420 to RGB555 of the same frame size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "codec/compressed_encoder.h"
#include "codec/frame_decoders.h"
#include "codec/routine_choice.h"
#include "codec/truncated_packed_encoder.h"
#include "codec/yuv_to_rgb_tables.h"
#include "codec/zyuv_formats.h"

#ifdef VAVIRAVE_HAVE_LIBYUV
#include <libyuv.h>
#endif

namespace {

using enum FormatVariant;

// Decoding has no data-dependent branches, but its table reads hit the
// cache more often when the picture is smooth: random bytes are the worst
// case, a coded picture the case of video.
std::vector<uint8_t> RandomBytes(size_t count) {
  std::mt19937 generator(12345);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(byte(generator));
  return bytes;
}

const uint16_t* Table() {
  static const std::vector<uint16_t> table = [] {
    std::vector<uint16_t> filled(kYuvToRgbEntries);
    FillYuvToRgbTable(filled.data());
    return filled;
  }();
  return table.data();
}

uint16_t Width(const benchmark::State& state) { return static_cast<uint16_t>(state.range(0)); }
uint16_t Height(const benchmark::State& state) { return static_cast<uint16_t>(state.range(1)); }

size_t BitmapBytes(uint16_t width, uint16_t height) {
  return size_t{BitmapStride16(width)} * height;
}

#ifdef VAVIRAVE_HAVE_LIBYUV
void LibyuvConvert(const std::vector<uint8_t>& planes, std::vector<uint8_t>& bitmap,
                   uint16_t width, uint16_t height) {
  const int chromaWidth = (width + 1) / 2;
  const uint8_t* y = planes.data();
  const uint8_t* u = y + size_t{width} * height;
  const uint8_t* v = u + size_t(chromaWidth) * ((height + 1) / 2);
  libyuv::I420ToARGB1555(y, width, u, chromaWidth, v, chromaWidth, bitmap.data(),
                         static_cast<int>(BitmapStride16(width)), width, height);
}

std::vector<uint8_t> I420Planes(uint16_t width, uint16_t height) {
  const size_t chroma = size_t((width + 1) / 2) * ((height + 1) / 2);
  return RandomBytes(size_t{width} * height + 2 * chroma);
}

// libyuv on a frame of this size, timed once per process for each size.
double LibyuvSeconds(uint16_t width, uint16_t height) {
  static std::map<std::pair<uint16_t, uint16_t>, double> measured;
  const auto key = std::make_pair(width, height);
  const auto found = measured.find(key);
  if (found != measured.end()) return found->second;
  const std::vector<uint8_t> planes = I420Planes(width, height);
  std::vector<uint8_t> bitmap(BitmapBytes(width, height));
  const double seconds = SecondsPerCall([&] {
    LibyuvConvert(planes, bitmap, width, height);
    benchmark::DoNotOptimize(bitmap.data());
    benchmark::ClobberMemory();
  });
  measured.emplace(key, seconds);
  return seconds;
}

void BM_LibyuvI420ToARGB1555(benchmark::State& state) {
  const uint16_t width = Width(state), height = Height(state);
  const std::vector<uint8_t> planes = I420Planes(width, height);
  std::vector<uint8_t> bitmap(BitmapBytes(width, height));
  for (auto _ : state) {
    LibyuvConvert(planes, bitmap, width, height);
    benchmark::DoNotOptimize(bitmap.data());
    benchmark::ClobberMemory();
  }
  SetPixelCounters(state, uint64_t{width} * height, bitmap.size());
}
#endif

enum class FrameSource { Random, Picture };

std::vector<uint8_t> BenchFrame(FormatVariant variant, FrameSource source, uint16_t width,
                                uint16_t height) {
  std::vector<uint8_t> frame(FrameBytesOccupied(variant, width, height));
  if (source == FrameSource::Random) {
    frame = RandomBytes(frame.size());
    if (variant == Compressed) {
      std::memcpy(frame.data() + kLumaDeltasOffset, deltaSteps, sizeof deltaSteps);
      std::memcpy(frame.data() + kChromaDeltasOffset, deltaSteps, sizeof deltaSteps);
    }
    return frame;
  }
  Dib picture = TestDib(24, width, height);
  if (variant == Compressed) {
    EncodeCompressed(picture.pixels.data(), 24, width, height, nullptr, frame.data());
    return frame;
  }
  EncodeTruncatedPacked(picture.pixels.data(), DibStride(width, 3), frame.data(), width, height, width, variant);
  return frame;
}

// Every thread counts its own pixels, so that the rates add up when several
// decode at once; the first thread times the baselines for all of them.
void SetDecoderCounters(benchmark::State& state, uint16_t width, uint16_t height) {
  SetMillionsPerSecond(state, "Mpix_per_s", uint64_t{width} * height);
  if (state.thread_index() != 0) return;
  const double threads = state.threads();
  SetBaselineRatio(state, "x_memcpy", threads * MemcpySeconds(BitmapBytes(width, height)));
#ifdef VAVIRAVE_HAVE_LIBYUV
  SetBaselineRatio(state, "x_libyuv", threads * LibyuvSeconds(width, height));
#endif
}

// /plain runs the plain routines, /fast their vector twins (skipped where
// the processor has none).
bool Skipped(benchmark::State& state, const CodecRoutines* routines) {
  if (routines != nullptr) return false;
  state.SkipWithError("no vector twins on this processor");
  return true;
}

void BM_DecodeCompressedFrame(benchmark::State& state, FrameSource source,
                              const CodecRoutines* routines) {
  if (Skipped(state, routines)) return;
  const uint16_t width = Width(state), height = Height(state);
  const std::vector<uint8_t> frame = BenchFrame(Compressed, source, width, height);
  std::vector<uint8_t> bitmap(BitmapBytes(width, height));
  for (auto _ : state) {
    routines->decodeCompressedFrame(bitmap.data(), frame.data(), Table(), width, height);
    benchmark::DoNotOptimize(bitmap.data());
    benchmark::ClobberMemory();
  }
  SetDecoderCounters(state, width, height);
}

// A Truncated or Packed frame, as the message layer decodes it.
void BM_DecodeTruncatedPacked(benchmark::State& state, FormatVariant variant, FrameSource source,
                         const CodecRoutines* routines) {
  if (Skipped(state, routines)) return;
  const uint16_t width = Width(state), height = Height(state);
  const std::vector<uint8_t> frame = BenchFrame(variant, source, width, height);
  std::vector<uint16_t> unpacked(size_t{UnpackedRowWords(width)} * height);
  std::vector<uint8_t> bitmap(BitmapBytes(width, height));
  const auto decode =
      variant == Truncated ? routines->decodeTruncatedFrame : routines->decodePackedFrame;
  for (auto _ : state) {
    decode(bitmap.data(), frame.data(), unpacked.data(), Table(), width, height);
    benchmark::DoNotOptimize(bitmap.data());
    benchmark::ClobberMemory();
  }
  SetDecoderCounters(state, width, height);
}

void BM_FillYuvToRgbTable(benchmark::State& state) {
  std::vector<uint16_t> table(kYuvToRgbEntries);
  for (auto _ : state) {
    FillYuvToRgbTable(table.data());
    benchmark::DoNotOptimize(table.data());
    benchmark::ClobberMemory();
  }
  SetMillionsPerSecond(state, "Mentries_per_s", kYuvToRgbEntries);
  SetBaselineRatio(state, "x_memcpy", MemcpySeconds(kYuvToRgbTableBytes));
}

void BM_FillChromaNibbleTable(benchmark::State& state) {
  std::vector<uint8_t> table(kChromaNibbleTableBytes);
  for (auto _ : state) {
    FillChromaNibbleTable(table.data());
    benchmark::DoNotOptimize(table.data());
    benchmark::ClobberMemory();
  }
  SetMillionsPerSecond(state, "Mentries_per_s", 128 * 128);
  SetBaselineRatio(state, "x_memcpy", MemcpySeconds(kChromaNibbleTableBytes));
}

void FrameSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({320, 240})->Args({640, 480})->Args({1920, 1080});
}

BENCHMARK_CAPTURE(BM_DecodeCompressedFrame, random/plain, FrameSource::Random, &PlainRoutines())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeCompressedFrame, random/fast, FrameSource::Random, VectorRoutines())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeCompressedFrame, picture/plain, FrameSource::Picture, &PlainRoutines())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeCompressedFrame, picture/fast, FrameSource::Picture, VectorRoutines())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Truncated/random/plain, Truncated, FrameSource::Random, &PlainRoutines())
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Truncated/random/fast, Truncated, FrameSource::Random, VectorRoutines())
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Truncated/picture/plain, Truncated, FrameSource::Picture, &PlainRoutines())
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Truncated/picture/fast, Truncated, FrameSource::Picture, VectorRoutines())
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Packed/random/plain, Packed, FrameSource::Random, &PlainRoutines())
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Packed/random/fast, Packed, FrameSource::Random, VectorRoutines())
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Packed/picture/plain, Packed, FrameSource::Picture, &PlainRoutines())
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Packed/picture/fast, Packed, FrameSource::Picture, VectorRoutines())
    ->Apply(FrameSizes);
// All cores at once, each thread decoding frames of its own as the tool's
// --threads does: the rates of all threads together, against one memcpy.
void AllCores(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({1920, 1080})->Threads(static_cast<int>(std::thread::hardware_concurrency()))->UseRealTime();
}
BENCHMARK_CAPTURE(BM_DecodeCompressedFrame, picture/fast/all_cores, FrameSource::Picture, VectorRoutines())
    ->Apply(AllCores);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Packed/picture/fast/all_cores, Packed, FrameSource::Picture,
                  VectorRoutines())
    ->Apply(AllCores);
#ifdef VAVIRAVE_HAVE_LIBYUV
BENCHMARK(BM_LibyuvI420ToARGB1555)->Apply(FrameSizes);
#endif
BENCHMARK(BM_FillYuvToRgbTable);
BENCHMARK(BM_FillChromaNibbleTable);

}  // namespace

BENCHMARK_MAIN();
