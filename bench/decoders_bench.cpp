// The frame decoders and the table builds, beside memcpy of the same output
// and, when installed, libyuv's I420 to RGB555 of the same frame size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_support.h"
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
  // The fixed seed gives every run, and both /plain and /fast, the same bytes, so their figures
  // can be compared.
  std::mt19937 generator(12345);
  // The standard does not define uniform_int_distribution for 8-bit types, so an int from 0 to
  // 255, both ends included, is drawn and narrowed without loss.
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(byte(generator));
  return bytes;
}

// The two numbers of each Args pair arrive as range(0) and range(1). They are 64-bit and are cut
// to 16 bits here, so a size above 65535 would wrap.
uint16_t Width(const benchmark::State& state) { return static_cast<uint16_t>(state.range(0)); }
uint16_t Height(const benchmark::State& state) { return static_cast<uint16_t>(state.range(1)); }

size_t BitmapBytes(uint16_t width, uint16_t height) { return size_t{BitmapStride16(width)} * height; }

#ifdef VAVIRAVE_HAVE_LIBYUV
// The planes lie in one buffer without padding: Y, then U, then V, with the chroma sides rounded
// up. At 320x240, U starts at 76800 and V at 76800 + 160 * 120 = 96000. Nothing checks the sizes,
// so `planes` must come from I420Planes and `bitmap` must hold BitmapBytes, both for the same
// width and height.
void LibyuvConvert(const std::vector<uint8_t>& planes, std::vector<uint8_t>& bitmap, uint16_t width, uint16_t height) {
  const int chromaWidth = (width + 1) / 2;
  const uint8_t* y = planes.data();
  const uint8_t* u = y + size_t{width} * height;
  const uint8_t* v = u + size_t(chromaWidth) * ((height + 1) / 2);
  libyuv::I420ToARGB1555(y, width, u, chromaWidth, v, chromaWidth, bitmap.data(),
                         static_cast<int>(BitmapStride16(width)), width, height);
}

// Rounds the chroma sides up just as LibyuvConvert does, or its V plane would run past the end. A
// 5x3 frame takes 15 + 2 * (3 * 2) = 27 bytes.
std::vector<uint8_t> I420Planes(uint16_t width, uint16_t height) {
  const size_t chroma = size_t((width + 1) / 2) * ((height + 1) / 2);
  return RandomBytes(size_t{width} * height + 2 * chroma);
}

// libyuv on a frame of its own of this size, into the bitmap our decoder
// writes: both sides write the same memory.
Peer LibyuvPeer(uint16_t width, uint16_t height, std::vector<uint8_t>& bitmap) {
  // The call outlives this function and std::function must be copyable, so the planes are held by
  // a shared pointer. The bitmap is held only by reference: the caller's vector must outlive the
  // peer and must not be resized.
  auto planes = std::make_shared<const std::vector<uint8_t>>(I420Planes(width, height));
  return {"x_libyuv", [planes, &bitmap, width, height] {
            LibyuvConvert(*planes, bitmap, width, height);
            benchmark::DoNotOptimize(bitmap.data());
            benchmark::ClobberMemory();
          }};
}

// Here libyuv takes the measured side, with memcpy of its output as the only peer, so its own rate
// is reported too.
void BM_LibyuvI420ToARGB1555(benchmark::State& state) {
  const uint16_t width = Width(state), height = Height(state);
  const std::vector<uint8_t> planes = I420Planes(width, height);
  std::vector<uint8_t> bitmap(BitmapBytes(width, height));
  RunBesidePeers(state,
                 [&] {
                   LibyuvConvert(planes, bitmap, width, height);
                   // Nothing reads the bitmap, so these two calls keep the compiler from dropping
                   // the writes to it.
                   benchmark::DoNotOptimize(bitmap.data());
                   benchmark::ClobberMemory();
                 },
                 {MemcpyPeer(bitmap.size())});
  SetMillionsPerSecond(state, "Mpix_per_s", uint64_t{width} * height);
}
#endif

enum class FrameSource { Random, Picture };

// Builds the input of one decoder benchmark. It depends only on the arguments, not on the routines
// measured, so /plain and /fast decode the same frame.
std::vector<uint8_t> BenchFrame(FormatVariant variant, FrameSource source, uint16_t width, uint16_t height) {
  std::vector<uint8_t> frame(FrameBytesOccupied(variant, width, height));
  if (source == FrameSource::Random) {
    frame = RandomBytes(frame.size());
    if (variant == Compressed) {
      // The random fill has also overwritten the two delta tables inside the frame. Both get the
      // real steps back, which leaves the other bytes random. This has to follow the fill.
      std::memcpy(frame.data() + kLumaDeltasOffset, deltaSteps, sizeof deltaSteps);
      std::memcpy(frame.data() + kChromaDeltasOffset, deltaSteps, sizeof deltaSteps);
    }
    return frame;
  }
  Dib picture = TestDib(24, width, height);
  if (variant == Compressed) {
    // No colour table is passed, since only 8-bit pixels use one.
    EncodeCompressed(picture.pixels.data(), 24, width, height, nullptr, frame.data());
    return frame;
  }
  EncodeTruncatedPacked(picture.pixels.data(), DibStride(width, 3), frame.data(), width, height, width, variant);
  return frame;
}

// memcpy of the decoded picture and, when installed, libyuv's conversion
// of a frame of the same size into `bitmap`.
std::vector<Peer> DecoderPeers(uint16_t width, uint16_t height, std::vector<uint8_t>& bitmap) {
  std::vector<Peer> peers = {MemcpyPeer(BitmapBytes(width, height))};
#ifdef VAVIRAVE_HAVE_LIBYUV
  // This peer keeps a reference to `bitmap`, so the returned list must not outlive it.
  peers.push_back(LibyuvPeer(width, height, bitmap));
#else
  (void)bitmap;
#endif
  return peers;
}

// Every thread counts its own pixels, so that the rates add up when several
// decode at once.
void DecodeBesidePeers(benchmark::State& state, uint16_t width, uint16_t height, std::vector<uint8_t>& bitmap,
                       const std::function<void()>& decode) {
  RunBesidePeers(state, decode, DecoderPeers(width, height, bitmap));
  // Takes the pixels of one frame, as the counter multiplies by the iterations itself. It
  // therefore has to follow the loop: 1000 iterations of 640x480 in half a second give 307200 *
  // 1000 / 1e6 / 0.5 = 614.4.
  SetMillionsPerSecond(state, "Mpix_per_s", uint64_t{width} * height);
}

// /plain runs the plain routines, /fast their vector twins (skipped where
// the processor has none).
bool Skipped(benchmark::State& state, const CodecRoutines* routines) {
  // A null pointer stands for a processor without vector twins. The caller must return at once on
  // true, since it goes on to call through `routines`.
  if (routines != nullptr) return false;
  state.SkipWithError("no vector twins on this processor");
  return true;
}

void BM_DecodeCompressedFrame(benchmark::State& state, FrameSource source, const CodecRoutines* routines) {
  if (Skipped(state, routines)) return;
  const uint16_t width = Width(state), height = Height(state);
  // With several threads the library runs this function once in each, so frame and bitmap belong
  // to one thread. All of this setup lies outside the timed loop.
  const std::vector<uint8_t> frame = BenchFrame(Compressed, source, width, height);
  std::vector<uint8_t> bitmap(BitmapBytes(width, height));
  DecodeBesidePeers(state, width, height, bitmap, [&] {
    // The colour table is built on the first call to YuvToRgbTable. RunBesidePeers makes one
    // untimed call before its loop, so the build is not counted.
    routines->decodeCompressedFrame(bitmap.data(), frame.data(), YuvToRgbTable(), width, height);
    benchmark::DoNotOptimize(bitmap.data());
    benchmark::ClobberMemory();
  });
}

// A Truncated or Packed frame, as the message layer decodes it.
void BM_DecodeTruncatedPacked(benchmark::State& state, FormatVariant variant, FrameSource source,
                              const CodecRoutines* routines) {
  if (Skipped(state, routines)) return;
  const uint16_t width = Width(state), height = Height(state);
  const std::vector<uint8_t> frame = BenchFrame(variant, source, width, height);
  // Working space for the unpacked rows of the whole frame, allocated once so that no iteration
  // pays for it.
  std::vector<uint16_t> unpacked(size_t{UnpackedRowWords(width)} * height);
  std::vector<uint8_t> bitmap(BitmapBytes(width, height));
  // Every variant other than Truncated takes the Packed decoder, so Compressed must not be passed
  // to this benchmark.
  const auto decode = variant == Truncated ? routines->decodeTruncatedFrame : routines->decodePackedFrame;
  DecodeBesidePeers(state, width, height, bitmap, [&] {
    decode(bitmap.data(), frame.data(), unpacked.data(), YuvToRgbTable(), width, height);
    benchmark::DoNotOptimize(bitmap.data());
    benchmark::ClobberMemory();
  });
}

// Calls the fill itself, because YuvToRgbTable would build the table once and then only return it.
void BM_FillYuvToRgbTable(benchmark::State& state) {
  std::vector<uint16_t> table(kYuvToRgbEntries);
  RunBesidePeers(state,
                 [&] {
                   FillYuvToRgbTable(table.data());
                   benchmark::DoNotOptimize(table.data());
                   benchmark::ClobberMemory();
                 },
                 {MemcpyPeer(kYuvToRgbTableBytes)});
  SetMillionsPerSecond(state, "Mentries_per_s", kYuvToRgbEntries);
}

void BM_FillChromaNibbleTable(benchmark::State& state) {
  std::vector<uint8_t> table(kChromaNibbleTableBytes);
  RunBesidePeers(state,
                 [&] {
                   FillChromaNibbleTable(table.data());
                   benchmark::DoNotOptimize(table.data());
                   benchmark::ClobberMemory();
                 },
                 {MemcpyPeer(kChromaNibbleTableBytes)});
  // Counts table entries, 128 * 128 = 16384 for each fill, while the memcpy peer is sized in
  // bytes.
  SetMillionsPerSecond(state, "Mentries_per_s", 128 * 128);
}

// From 76800 to 2073600 pixels. As the bitmap outgrows a core's own cache, the memcpy counter
// changes its name from x_memcpy to x_memcpy_dram, so a column may be missing at some sizes.
void FrameSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({320, 240})->Args({640, 480})->Args({1920, 1080});
}

// The macro turns its second argument into text, so `random / plain` is part of the name and not a
// division. The spaces stay in the name, and a filter has to match them.
BENCHMARK_CAPTURE(BM_DecodeCompressedFrame, random / plain, FrameSource::Random, &PlainRoutines())->Apply(FrameSizes);
// VectorRoutines() may be null, which Skipped turns into a skipped benchmark; the address of
// PlainRoutines() cannot be.
BENCHMARK_CAPTURE(BM_DecodeCompressedFrame, random / fast, FrameSource::Random, VectorRoutines())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeCompressedFrame, picture / plain, FrameSource::Picture, &PlainRoutines())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeCompressedFrame, picture / fast, FrameSource::Picture, VectorRoutines())->Apply(FrameSizes);
// The first Truncated is only name text; the second is the enum value that picks the decoder. The
// two must be kept in step by hand.
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Truncated / random / plain, Truncated, FrameSource::Random,
                  &PlainRoutines())
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Truncated / random / fast, Truncated, FrameSource::Random, VectorRoutines())
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Truncated / picture / plain, Truncated, FrameSource::Picture,
                  &PlainRoutines())
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Truncated / picture / fast, Truncated, FrameSource::Picture,
                  VectorRoutines())
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Packed / random / plain, Packed, FrameSource::Random, &PlainRoutines())
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Packed / random / fast, Packed, FrameSource::Random, VectorRoutines())
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Packed / picture / plain, Packed, FrameSource::Picture, &PlainRoutines())
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Packed / picture / fast, Packed, FrameSource::Picture, VectorRoutines())
    ->Apply(FrameSizes);
// All cores at once, each thread decoding frames of its own as the tool's
// --threads does: the rates of all threads together; each thread's peers
// run while the other threads decode or run theirs.
void AllCores(benchmark::internal::Benchmark* benchmark) {
  // UseRealTime divides the pixels by elapsed time, so the rate shows what all the threads deliver
  // together. The peer ratios still use each thread's processor time, the default clock of
  // RunBesidePeers.
  benchmark->Args({1920, 1080})->Threads(static_cast<int>(AllowedCores()))->UseRealTime();
}
BENCHMARK_CAPTURE(BM_DecodeCompressedFrame, picture / fast / all_cores, FrameSource::Picture, VectorRoutines())
    ->Apply(AllCores);
BENCHMARK_CAPTURE(BM_DecodeTruncatedPacked, Packed / picture / fast / all_cores, Packed, FrameSource::Picture,
                  VectorRoutines())
    ->Apply(AllCores);
#ifdef VAVIRAVE_HAVE_LIBYUV
BENCHMARK(BM_LibyuvI420ToARGB1555)->Apply(FrameSizes);
#endif
// The table sizes are fixed, so these two get no Args and must not call Width or Height.
BENCHMARK(BM_FillYuvToRgbTable);
BENCHMARK(BM_FillChromaNibbleTable);

}  // namespace

// Defines main for the program. The encoder benchmarks have no main of their own and only register
// themselves, so they run from this one when linked with it.
BENCHMARK_MAIN();
