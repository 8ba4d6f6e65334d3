// The GStreamer plugin's decode against the tool's own, in the same run:
// a 1920x1080 zyuv file through `filesrc ! decodebin ! filesink` and through
// `vavirave decode --depth 16 --threads 1` (the driver's 16-bit output, one
// session), one after the other in every iteration. Both write the same
// pictures to a new file in the same folder (the tool's AVI file adds a few
// bytes of chunk headers and index a frame), removed after each run.
// x_tool is how many times as fast as the tool the pipeline was: the median
// over the iterations, with the lowest and highest beside it.
#if VAVIRAVE_HAVE_GSTREAMER
#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "media/avi/avi_writer.h"
#include "media/avi/riff_ids.h"
#include "session/frame_codec.h"
#include "cli/run_tool.h"
#include "cli/demo/test_picture.h"
#include "cli/settings/variant_setting.h"
#include "gstreamer/plugin/zyuv_plugin.h"

namespace {

constexpr uint16_t kWidth = 1920;
constexpr uint16_t kHeight = 1080;
constexpr uint32_t kFrames = 48;
constexpr uint32_t kPictures = 8;  // the clip the frames go round

using Clock = std::chrono::steady_clock;

// A folder for the files in the run's own, which is removed at the end.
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
  gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, kPluginName, "zyuv AVI files",
                             RegisterZyuvFeatures, VAVIRAVE_VERSION, "unknown", "vavirave", "vavirave",
                             "the vavirave project");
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

// Seconds the pipeline takes from start to its end of stream.
double GstreamerSeconds(const std::string& path, benchmark::State& state) {
  const std::string output = (Folder() / "decoded.raw").string();
  const auto start = Clock::now();
  GstElement* pipeline = gst_parse_launch(
      ("filesrc location=" + path + " ! decodebin ! filesink sync=false location=" + output).c_str(), nullptr);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* end = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                               static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  if (end == nullptr || GST_MESSAGE_TYPE(end) != GST_MESSAGE_EOS) state.SkipWithError("the pipeline failed");
  if (end != nullptr) gst_message_unref(end);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  const double seconds = SecondsSince(start);
  gst_object_unref(bus);
  gst_object_unref(pipeline);
  std::filesystem::remove(output);
  return seconds;
}

double ToolSeconds(const std::string& path, benchmark::State& state) {
  const std::string output = (Folder() / "decoded.avi").string();
  const std::vector<std::string> args = {"decode", path, "-o", output, "--depth", "16", "--threads", "1",
                                         "--force", "--quiet"};
  std::ostringstream out, err;
  const auto start = Clock::now();
  if (RunTool(args, out, err) != 0) state.SkipWithError(err.str().c_str());
  const double seconds = SecondsSince(start);
  std::filesystem::remove(output);
  return seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_GstreamerAgainstTool(benchmark::State& state) {
  StartGstreamer();
  const std::string& path = ZyuvFile(static_cast<FormatVariant>(state.range(0)));
  std::vector<double> ratios;
  double gstreamerTotal = 0;
  double toolTotal = 0;
  for (auto _ : state) {
    const double gstreamer = GstreamerSeconds(path, state);
    const double tool = ToolSeconds(path, state);
    state.SetIterationTime(gstreamer);
    ratios.push_back(tool / gstreamer);
    gstreamerTotal += gstreamer;
    toolTotal += tool;
  }
  if (ratios.empty()) return;
  const auto frames = static_cast<double>(kFrames * ratios.size());
  state.counters["gst_fps"] = frames / gstreamerTotal;
  state.counters["tool_fps"] = frames / toolTotal;
  state.counters["x_tool"] = Median(ratios);
  state.counters["x_tool_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["x_tool_max"] = *std::max_element(ratios.begin(), ratios.end());
}

BENCHMARK(BM_GstreamerAgainstTool)
    ->ArgName("variant")
    ->Arg(static_cast<int64_t>(FormatVariant::Truncated))
    ->Arg(static_cast<int64_t>(FormatVariant::Packed))
    ->Arg(static_cast<int64_t>(FormatVariant::Compressed))
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

}  // namespace
#endif
