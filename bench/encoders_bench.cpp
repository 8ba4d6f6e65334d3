// The encoders, input to finished frame, beside memcpy of the same output
// and, when installed, libyuv's RGB24 to I420 of the same frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "codec/dib_pixels.h"
#include "codec/routine_choice.h"
#include "codec/zyuv_formats.h"

#ifdef VAVIRAVE_HAVE_LIBYUV
#include <libyuv.h>
#endif

namespace {

using enum FormatVariant;

// The unnamed namespace keeps these helpers apart from those of the same names in the decoder
// benchmarks.
uint16_t Width(const benchmark::State& state) { return static_cast<uint16_t>(state.range(0)); }
uint16_t Height(const benchmark::State& state) { return static_cast<uint16_t>(state.range(1)); }

#ifdef VAVIRAVE_HAVE_LIBYUV
struct I420Frame {
  std::vector<uint8_t> y, u, v;
};

// Chroma sides are rounded up, so 5x3 gives 15 bytes of Y and 3 * 2 = 6 each of U and V.
// LibyuvConvert passes the same rounded width as the chroma stride, and the two must agree.
I420Frame I420Of(uint16_t width, uint16_t height) {
  const size_t chroma = size_t((width + 1) / 2) * ((height + 1) / 2);
  return {std::vector<uint8_t>(size_t{width} * height), std::vector<uint8_t>(chroma), std::vector<uint8_t>(chroma)};
}

// The bottom-up DIB flipped to top-down planes, as our encoders flip it.
void LibyuvConvert(const Dib& dib, I420Frame& frame, uint16_t width, uint16_t height) {
  const int chromaWidth = (width + 1) / 2;
  // The negative height makes libyuv read the rows from last to first; the pointer still names the
  // start of the buffer and the stride stays positive. Its RGB24 is blue, green, red in memory,
  // the order TestDib writes.
  libyuv::RGB24ToI420(dib.pixels.data(), static_cast<int>(DibStride(width, 3)), frame.y.data(), width, frame.u.data(),
                      chromaWidth, frame.v.data(), chromaWidth, width, -int{height});
}

// libyuv on the picture our encoder reads, `dib`, when it is 24-bit (else
// on one of its own): both sides read the same memory.
Peer LibyuvPeer(uint16_t width, uint16_t height, const Dib& picture, uint16_t bitCount) {
  // For a 24-bit picture `own` stays null and `dib` points at the caller's picture, which must
  // then outlive the peer. Otherwise `dib` points into `own`, and the call captures both so that
  // the picture lives as long as it does.
  auto own = bitCount == 24 ? nullptr : std::make_shared<const Dib>(TestDib(24, width, height));
  const Dib* dib = own ? own.get() : &picture;
  auto frame = std::make_shared<I420Frame>(I420Of(width, height));
  return {"x_libyuv", [own, dib, frame, width, height] {
            LibyuvConvert(*dib, *frame, width, height);
            benchmark::DoNotOptimize(frame->y.data());
            benchmark::ClobberMemory();
          }};
}

void BM_LibyuvRGB24ToI420(benchmark::State& state) {
  const uint16_t width = Width(state), height = Height(state);
  const Dib dib = TestDib(24, width, height);
  // The memcpy peer below copies as many bytes as the three planes hold together: at 320x240,
  // 76800 + 2 * 19200 = 115200.
  I420Frame frame = I420Of(width, height);
  RunBesidePeers(state,
                 [&] {
                   LibyuvConvert(dib, frame, width, height);
                   benchmark::DoNotOptimize(frame.y.data());
                   benchmark::ClobberMemory();
                 },
                 {MemcpyPeer(frame.y.size() + frame.u.size() + frame.v.size())});
  SetMillionsPerSecond(state, "Mpix_per_s", uint64_t{width} * height);
}
#endif

// memcpy of the frame's bytes and, when installed, libyuv's conversion of
// `dib` (of `bitCount` bits), the picture we encode.
void EncodeBesidePeers(benchmark::State& state, uint16_t width, uint16_t height, const Dib& dib, uint16_t bitCount,
                       size_t outputBytes, const std::function<void()>& encode) {
  // Sized by the coded frame, which depends on the variant, so x_memcpy ratios of different
  // variants are not measured against the same copy.
  std::vector<Peer> peers = {MemcpyPeer(outputBytes)};
#ifdef VAVIRAVE_HAVE_LIBYUV
  // For 8-bit and 16-bit input, libyuv still converts a 24-bit picture of the same size, so
  // x_libyuv then compares different input depths.
  peers.push_back(LibyuvPeer(width, height, dib, bitCount));
#else
  (void)dib;
  (void)bitCount;
#endif
  RunBesidePeers(state, encode, peers);
  SetMillionsPerSecond(state, "Mpix_per_s", uint64_t{width} * height);
}

// /plain runs the plain routines, /fast their vector twins (skipped where
// the processor has none).
bool Skipped(benchmark::State& state, const CodecRoutines* routines) {
  // The caller must return at once on true, as it goes on to call through `routines`.
  if (routines != nullptr) return false;
  state.SkipWithError("no vector twins on this processor");
  return true;
}

// 24-bit rows coded in place, as Compress runs them for every frame.
void BM_TruncatedPackedFrom24(benchmark::State& state, FormatVariant variant, const CodecRoutines* routines) {
  if (Skipped(state, routines)) return;
  const uint16_t width = Width(state), height = Height(state);
  const Dib dib = TestDib(24, width, height);
  std::vector<uint8_t> frame(FrameBytesOccupied(variant, width, height));
  // The 24 must match the depth given to TestDib: it tells the libyuv peer that it may read this
  // same picture.
  EncodeBesidePeers(state, width, height, dib, 24, frame.size(), [&] {
    routines->encodeTruncatedPacked(dib.pixels.data(), DibStride(width, 3), frame.data(), width, height, width,
                                    variant);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  });
}

void BM_CompressedFrom(benchmark::State& state, uint16_t bitCount, const CodecRoutines* routines) {
  if (Skipped(state, routines)) return;
  const uint16_t width = Width(state), height = Height(state);
  // One `bitCount` sets the picture, the encoder's input and the peer's choice of picture. TestDib
  // handles 8 and 16 on their own and writes three colour bytes a pixel for anything else.
  const Dib dib = TestDib(bitCount, width, height);
  std::vector<uint8_t> frame(FrameBytesOccupied(Compressed, width, height));
  EncodeBesidePeers(state, width, height, dib, bitCount, frame.size(), [&] {
    // The colour table is passed at every depth, since TestDib always fills it, though only 8-bit
    // pixels use it.
    routines->encodeCompressed(dib.pixels.data(), bitCount, width, height, dib.colourTable.data(), frame.data());
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  });
}

// All these sides are even, so the rounding up of the chroma sides does not come into play here.
void FrameSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({320, 240})->Args({640, 480})->Args({1920, 1080});
}

BENCHMARK_CAPTURE(BM_TruncatedPackedFrom24, Truncated / plain, Truncated, &PlainRoutines())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_TruncatedPackedFrom24, Truncated / fast, Truncated, VectorRoutines())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_TruncatedPackedFrom24, Packed / plain, Packed, &PlainRoutines())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_TruncatedPackedFrom24, Packed / fast, Packed, VectorRoutines())->Apply(FrameSizes);
// The first 8 is part of the name, which the macro makes from `8 / plain` as text; the second is
// the bit count passed on.
BENCHMARK_CAPTURE(BM_CompressedFrom, 8 / plain, 8, &PlainRoutines())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_CompressedFrom, 8 / fast, 8, VectorRoutines())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_CompressedFrom, 16 / plain, 16, &PlainRoutines())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_CompressedFrom, 16 / fast, 16, VectorRoutines())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_CompressedFrom, 24 / plain, 24, &PlainRoutines())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_CompressedFrom, 24 / fast, 24, VectorRoutines())->Apply(FrameSizes);
#ifdef VAVIRAVE_HAVE_LIBYUV
BENCHMARK(BM_LibyuvRGB24ToI420)->Apply(FrameSizes);
#endif

}  // namespace
