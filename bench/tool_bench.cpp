// The tool's frames through the driver at 640x480, as encode and decode run
// them: one CodecSession on one thread (every message through the driver's
// entry, the sequence begun once), and the workers of EncodeFrames and
// DecodeFrames on all the processor's cores, each with its own copy of the
// driver. Counters are frames per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <span>
#include <thread>
#include <vector>

#include "cli/decode_frames.h"
#include "cli/encode_frames.h"
#include "cli/frame_codec.h"
#include "cli/frame_sources.h"
#include "cli/test_picture.h"
#include "cli/variant_names.h"
#include "cli/variant_setting.h"

namespace {

constexpr uint16_t kWidth = 640;
constexpr uint16_t kHeight = 480;
constexpr uint32_t kPictures = 8;  // the clip that the frames go round
// A parallel run loads a copy of the driver for each worker, as a run of the
// tool does; over this many frames the loading weighs little.
constexpr size_t kFramesPerRun = 600;
constexpr FrameRate kRate{15, 1};

const std::vector<Bitmap>& Clip() {
  static const std::vector<Bitmap> clip = [] {
    std::vector<Bitmap> pictures;
    for (uint32_t t = 0; t < kPictures; ++t) pictures.push_back(MakeTestPicture(kWidth, kHeight, t * 5));
    return pictures;
  }();
  return clip;
}

FormatVariant VariantOf(const benchmark::State& state) { return static_cast<FormatVariant>(state.range(0)); }

// The clip's frames in one variant, and their format.
struct EncodedClip {
  BitmapInfoHeader format;
  std::vector<std::vector<uint8_t>> frames;
};

EncodedClip Encode(CodecSession& session) {
  EncodedClip clip;
  clip.format = session.CompressedFormat(Clip().front());
  for (const Bitmap& picture : Clip()) {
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
  session.Compress(Clip().front(), frame);  // begins the sequence
  size_t index = 0;
  for (auto _ : state) {
    session.Compress(Clip()[index++ % kPictures], frame);
    benchmark::DoNotOptimize(frame.data());
  }
  SetFramesPerSecond(state, 1);
}

void BM_SessionDecode(benchmark::State& state) {
  const VariantForThisRun setting(VariantOf(state));
  CodecSession session;
  const EncodedClip clip = Encode(session);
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
  const PictureList source(Clip(), kFramesPerRun, kRate);
  ProgressLine silent;
  for (auto _ : state) {
    EncodeFrames(
        source, Threads(state), [](const BitmapInfoHeader&) {},
        [](size_t, std::span<const uint8_t> bytes, const CompressedFrameInfo&) {
          benchmark::DoNotOptimize(bytes.data());
        },
        silent);
  }
  SetFramesPerSecond(state, kFramesPerRun);
}

void BM_ParallelDecode(benchmark::State& state) {
  const VariantForThisRun setting(VariantOf(state));
  EncodedClip clip;
  {
    CodecSession session;
    clip = Encode(session);
  }
  const EncodedFrameList source(clip.format, clip.frames, kFramesPerRun);
  ProgressLine silent;
  for (auto _ : state) {
    DecodeFrames(
        source, Threads(state), 0, kFramesPerRun, [](size_t, DecodeSlot&) {},
        [](size_t, DecodeSlot& slot) { benchmark::DoNotOptimize(slot.decoded.pixels.data()); }, silent);
  }
  SetFramesPerSecond(state, kFramesPerRun);
}

void Variants(benchmark::internal::Benchmark* b) {
  b->ArgName("variant");
  for (const FormatVariant variant : kAllVariants) b->Arg(variant);
}

void VariantsOnAllCores(benchmark::internal::Benchmark* b) {
  b->ArgNames({"variant", "threads"});
  const auto cores = static_cast<int64_t>(std::max(1u, std::thread::hardware_concurrency()));
  for (const FormatVariant variant : kAllVariants) b->Args({variant, cores});
  b->UseRealTime();
}

BENCHMARK(BM_SessionEncode)->Apply(Variants);
BENCHMARK(BM_SessionDecode)->Apply(Variants);
BENCHMARK(BM_ParallelEncode)->Apply(VariantsOnAllCores);
BENCHMARK(BM_ParallelDecode)->Apply(VariantsOnAllCores);

}  // namespace
