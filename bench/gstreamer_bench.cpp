// The GStreamer plugin's decode against the tool's own, in the same run,
// doing the same work: a 1920x1080 zyuv file through `filesrc ! decodebin !
// video/x-raw,format=BGR ! filesink` and through `vavirave decode -o
// OUT.bgr`, both on as many workers as the affinity mask allows (the tool's
// --threads, zyuvdec's threads), both writing the same raw 24-bit frames to
// a file in the same folder; the first iteration checks that the two files
// hold the same bytes. The two run one after the other in every iteration,
// in turn first. x_tool is how many times as fast as the tool the pipeline
// was: the median over the iterations, its quartiles (x_tool_lo, _hi) and
// the lowest and highest beside it.
#if VAVIRAVE_HAVE_GSTREAMER
#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "cli/demo/test_picture.h"
#include "cli/run_tool.h"
#include "cli/settings/variant_setting.h"
#include "gstreamer/decode/zyuv_dec.h"
#include "gstreamer/plugin/zyuv_plugin.h"
#include "media/avi/avi_writer.h"
#include "media/avi/riff_ids.h"
#include "session/frame_codec.h"
#include "session/worker_shape.h"

namespace {

constexpr uint16_t kWidth = 1920;
constexpr uint16_t kHeight = 1080;
constexpr uint32_t kFrames = 48;
constexpr uint32_t kPictures = 8;  // the clip the frames go round

using Clock = std::chrono::steady_clock;

// A folder for the files in the run's own (in memory where there is
// /dev/shm, so that neither side waits on the disk for the other's writes),
// which is removed at the end.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path made = RunFolder() / "gstreamer";
    std::filesystem::create_directories(made);
    return made;
  }();
  return folder;
}

void StartGstreamer() {
  if (gst_is_initialized()) return;
  // A registry of the run's own.
  setenv("GST_REGISTRY", (Folder() / "registry.bin").c_str(), 1);
  gst_init(nullptr, nullptr);
  gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, kPluginName, "zyuv AVI files", RegisterZyuvFeatures,
                             VAVIRAVE_VERSION, "unknown", "vavirave", "vavirave", "the vavirave project");
}

// The clip encoded in `variant` through the driver, made once.
const std::string& ZyuvFile(FormatVariant variant) {
  static std::map<FormatVariant, std::string> files;
  std::string& path = files[variant];
  if (!path.empty()) return path;
  path = (Folder() / ("clip-" + std::to_string(static_cast<int>(variant)) + ".avi")).string();
  const VariantForThisRun setting(variant);
  CodecSession session;
  std::vector<Bitmap> clip;
  for (uint32_t t = 0; t < kPictures; ++t) clip.push_back(MakeTestPicture(kWidth, kHeight, t * 5));
  AviWriterSettings settings;
  settings.format.header = session.ProposedFormat(ShapeOf(clip.front()));
  settings.fccHandler = kFourccZyuv;
  settings.rate = 25;
  AviWriter writer(path, settings);
  std::vector<uint8_t> frame;
  for (uint32_t i = 0; i < kFrames; ++i) {
    const CodedFrameInfo info = session.Compress(clip[i % kPictures], frame, i);
    writer.WriteFrame(frame, StreamChunkId(0, info.chunkCode[0], info.chunkCode[1]), info.keyframe);
  }
  writer.Finish();
  return path;
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Every zyuvdec the pipeline makes decodes on `threads` workers.
void SetDecoderThreads(GstBin*, GstBin*, GstElement* element, gpointer threads) {
  GstElementFactory* factory = gst_element_get_factory(element);
  if (factory != nullptr && std::string(GST_OBJECT_NAME(factory)) == kDecoderName) {
    g_object_set(element, "threads", GPOINTER_TO_UINT(threads), nullptr);
  }
}

// Seconds the pipeline takes from start to its end of stream.
double GstreamerSeconds(const std::string& path, const std::string& output, unsigned threads, benchmark::State& state) {
  const auto start = Clock::now();
  GstElement* pipeline = gst_parse_launch(
      ("filesrc location=" + path + " ! decodebin ! video/x-raw,format=BGR ! filesink location=" + output).c_str(),
      nullptr);
  g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(SetDecoderThreads), GUINT_TO_POINTER(threads));
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* end = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                               static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  if (end == nullptr) {
    state.SkipWithError("the pipeline did not end");
  } else if (GST_MESSAGE_TYPE(end) == GST_MESSAGE_ERROR) {
    GError* error = nullptr;
    gst_message_parse_error(end, &error, nullptr);
    state.SkipWithError(("the pipeline failed: " + std::string(error->message)).c_str());
    g_clear_error(&error);
  }
  if (end != nullptr) gst_message_unref(end);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  const double seconds = SecondsSince(start);
  gst_object_unref(bus);
  gst_object_unref(pipeline);
  return seconds;
}

double ToolSeconds(const std::string& path, const std::string& output, unsigned threads, benchmark::State& state) {
  const std::vector<std::string> args = {"decode",  path,     "-o", output, "--threads", std::to_string(threads),
                                         "--force", "--quiet"};
  std::ostringstream out, err;
  const auto start = Clock::now();
  if (RunTool(args, out, err) != 0) state.SkipWithError(err.str().c_str());
  return SecondsSince(start);
}

bool SameBytes(const std::string& a, const std::string& b) {
  std::error_code ignored;
  if (std::filesystem::file_size(a, ignored) != std::filesystem::file_size(b, ignored)) return false;
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  std::vector<char> x(1 << 20);
  std::vector<char> y(1 << 20);
  while (first && second) {
    first.read(x.data(), static_cast<std::streamsize>(x.size()));
    second.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (first.gcount() != second.gcount() || !std::equal(x.begin(), x.begin() + first.gcount(), y.begin())) {
      return false;
    }
  }
  return true;
}

void BM_GstreamerAgainstTool(benchmark::State& state) {
  StartGstreamer();
  const std::string& path = ZyuvFile(static_cast<FormatVariant>(state.range(0)));
  const unsigned threads = UsableProcessors();
  const std::string gstreamerOutput = (Folder() / "gstreamer.bgr").string();
  const std::string toolOutput = (Folder() / "tool.bgr").string();
  std::vector<double> ratios;
  double gstreamerTotal = 0;
  double toolTotal = 0;
  for (auto _ : state) {
    // Each side writes a new file, as the other does, and goes first in turn.
    std::filesystem::remove(gstreamerOutput);
    std::filesystem::remove(toolOutput);
    double gstreamer = 0;
    double tool = 0;
    if (ratios.size() % 2 == 0) {
      gstreamer = GstreamerSeconds(path, gstreamerOutput, threads, state);
      tool = ToolSeconds(path, toolOutput, threads, state);
    } else {
      tool = ToolSeconds(path, toolOutput, threads, state);
      gstreamer = GstreamerSeconds(path, gstreamerOutput, threads, state);
    }
    state.SetIterationTime(gstreamer);
    if (ratios.empty() && !SameBytes(gstreamerOutput, toolOutput)) {
      state.SkipWithError("the pipeline and the tool wrote different bytes");
    }
    ratios.push_back(tool / gstreamer);
    gstreamerTotal += gstreamer;
    toolTotal += tool;
  }
  std::filesystem::remove(gstreamerOutput);
  std::filesystem::remove(toolOutput);
  if (ratios.empty()) return;
  const auto frames = static_cast<double>(kFrames * ratios.size());
  state.counters["threads"] = threads;
  state.counters["gst_fps"] = frames / gstreamerTotal;
  state.counters["tool_fps"] = frames / toolTotal;
  state.counters["x_tool_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["x_tool_max"] = *std::max_element(ratios.begin(), ratios.end());
  SetRatioCounters(state, "x_tool", std::move(ratios));
}

BENCHMARK(BM_GstreamerAgainstTool)
    ->ArgName("variant")
    ->Arg(static_cast<int64_t>(FormatVariant::Truncated))
    ->Arg(static_cast<int64_t>(FormatVariant::Packed))
    ->Arg(static_cast<int64_t>(FormatVariant::Compressed))
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

}  // namespace
#endif
