// The tool's frames through the driver, as encode and decode run them: one
// CodecSession on one thread at 640x480 (every message through the
// driver's entry, the sequence begun once), and the workers of EncodeFrames
// and DecodeFrames on all the processor's cores at 1920x1080, each with its
// own copy of the driver. Counters are frames per second; the parallel
// decode also as a multiple of memcpy's speed for its output, the bound
// memory sets.
#include <benchmark/benchmark.h>

#include <map>
#include <span>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "cli/decode/decode_frames.h"
#include "cli/demo/test_picture.h"
#include "cli/encode/encode_frames.h"
#include "cli/encode/frame_sources.h"
#include "cli/settings/variant_setting.h"
#include "session/frame_codec.h"
#include "session/variant_names.h"

namespace {

struct FrameSize {
  uint16_t width;
  uint16_t height;
};
constexpr FrameSize kSessionSize{640, 480};
constexpr FrameSize kParallelSize{1920, 1080};
constexpr uint32_t kPictures = 8;  // the clip that the frames go round
// A parallel run loads a copy of the driver for each worker, as a run of the
// tool does; over this many frames the loading weighs little.
constexpr size_t kFramesPerRun = 240;
constexpr FrameRate kRate{15, 1};

const std::vector<Bitmap>& Clip(FrameSize size) {
  static std::map<std::pair<uint16_t, uint16_t>, std::vector<Bitmap>> clips;
  std::vector<Bitmap>& clip = clips[{size.width, size.height}];
  if (clip.empty()) {
    for (uint32_t t = 0; t < kPictures; ++t) clip.push_back(MakeTestPicture(size.width, size.height, t * 5));
  }
  return clip;
}

FormatVariant VariantOf(const benchmark::State& state) { return static_cast<FormatVariant>(state.range(0)); }

// The clip's frames in one variant, and their format.
struct EncodedClip {
  BitmapInfoHeader format;
  std::vector<std::vector<uint8_t>> frames;
};

EncodedClip Encode(CodecSession& session, FrameSize size) {
  EncodedClip clip;
  clip.format = session.ProposedFormat(ShapeOf(Clip(size).front()));
  for (const Bitmap& picture : Clip(size)) {
    clip.frames.emplace_back();
    session.Compress(picture, clip.frames.back());
  }
  return clip;
}

void SetFramesPerSecond(benchmark::State& state, size_t framesPerIteration) {
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * framesPerIteration), benchmark::Counter::kIsRate);
}

void BM_SessionEncode(benchmark::State& state) {
  const VariantForThisRun setting(VariantOf(state));
  CodecSession session;
  std::vector<uint8_t> frame;
  session.Compress(Clip(kSessionSize).front(), frame);  // begins the sequence
  size_t index = 0;
  for (auto _ : state) {
    session.Compress(Clip(kSessionSize)[index++ % kPictures], frame);
    benchmark::DoNotOptimize(frame.data());
  }
  SetFramesPerSecond(state, 1);
}

void BM_SessionDecode(benchmark::State& state) {
  const VariantForThisRun setting(VariantOf(state));
  CodecSession session;
  const EncodedClip clip = Encode(session, kSessionSize);
  Bitmap picture;
  session.Decompress(clip.format, clip.frames.front(), picture);  // begins the sequence
  size_t index = 0;
  for (auto _ : state) {
    session.Decompress(clip.format, clip.frames[index++ % kPictures], picture);
    benchmark::DoNotOptimize(picture.pixels.data());
  }
  SetFramesPerSecond(state, 1);
}

unsigned Threads(const benchmark::State& state) { return static_cast<unsigned>(state.range(1)); }

void BM_ParallelEncode(benchmark::State& state) {
  const VariantForThisRun setting(VariantOf(state));
  const PictureList source(Clip(kParallelSize), kFramesPerRun, kRate);
  ProgressLine silent;
  for (auto _ : state) {
    EncodeFrames(
        source, Threads(state), [](const BitmapInfoHeader&) {},
        [](size_t, std::span<const uint8_t> bytes, const CodedFrameInfo&) { benchmark::DoNotOptimize(bytes.data()); },
        silent);
  }
  SetFramesPerSecond(state, kFramesPerRun);
}

void BM_ParallelDecode(benchmark::State& state) {
  const VariantForThisRun setting(VariantOf(state));
  EncodedClip clip;
  {
    CodecSession session;
    clip = Encode(session, kParallelSize);
  }
  const EncodedFrameList source(clip.format, clip.frames, kFramesPerRun);
  ProgressLine silent;
  const size_t outputBytes = size_t{DibRowBytes(kParallelSize.width, 16)} * kParallelSize.height;
  Peer copies = MemcpyPeer(outputBytes);
  copies.call = [copy = copies.call] {
    for (size_t frame = 0; frame < kFramesPerRun; ++frame) copy();
  };
  RunBesidePeers(
      state,
      [&] {
        DecodeFrames(
            source, Threads(state), 0, kFramesPerRun, DecodedPicture::Driver16, [](size_t, DecodeSlot&) {},
            [](size_t, DecodeSlot& slot) { benchmark::DoNotOptimize(slot.decoded.pixels.data()); }, silent);
      },
      {copies}, RoundClock::Wall);
  SetFramesPerSecond(state, kFramesPerRun);
}

void Variants(benchmark::internal::Benchmark* b) {
  b->ArgName("variant");
  for (const FormatVariant variant : kAllVariants) b->Arg(VariantNumber(variant));
}

void VariantsOnAllCores(benchmark::internal::Benchmark* b) {
  b->ArgNames({"variant", "threads"});
  const auto cores = static_cast<int64_t>(AllowedCores());
  for (const FormatVariant variant : kAllVariants) b->Args({VariantNumber(variant), cores});
  b->UseRealTime();
}

BENCHMARK(BM_SessionEncode)->Apply(Variants);
BENCHMARK(BM_SessionDecode)->Apply(Variants);
BENCHMARK(BM_ParallelEncode)->Apply(VariantsOnAllCores);
BENCHMARK(BM_ParallelDecode)->Apply(VariantsOnAllCores);

}  // namespace
