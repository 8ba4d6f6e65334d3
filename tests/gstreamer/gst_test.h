// GStreamer pipelines in the test's own process, with the plugin's features
// registered in it and a registry in the test's own folder; zyuv files made
// by the tool, and the tool's own decode of them to compare with.
#pragma once

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gstreamer/plugin/zyuv_plugin.h"
#include "session/variant_names.h"
#include "tests/avi/avi_test_files.h"
#include "tests/tools/tool_test.h"

// What a pipeline gave before it ended.
struct PipelineRun {
  std::vector<std::vector<uint8_t>> frames;  // the buffers of the appsink named "sink"
  std::vector<uint8_t> sound;                // those of the appsink named "sound", one after the other
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  bool eos = false;
  bool timedOut = false;
  std::vector<std::string> factories;  // of every element at the end
};

inline std::vector<std::string> FactoriesIn(GstElement* pipeline) {
  std::vector<std::string> names;
  GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
    GstElementFactory* factory = gst_element_get_factory(GST_ELEMENT(g_value_get_object(&item)));
    if (factory != nullptr) names.push_back(GST_OBJECT_NAME(factory));
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(elements);
  return names;
}

// The text of an error or warning message, with its debug details.
inline std::string MessageText(GstMessage* message) {
  GError* error = nullptr;
  gchar* debug = nullptr;
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    gst_message_parse_error(message, &error, &debug);
  } else {
    gst_message_parse_warning(message, &error, &debug);
  }
  std::string text = error->message;
  if (debug != nullptr) text += std::string(" [") + debug + "]";
  g_clear_error(&error);
  g_free(debug);
  return text;
}

// Waits for one of `types` (errors and warnings are always collected),
// for at most `seconds`; false when none came.
inline bool WaitFor(GstElement* pipeline, GstMessageType types, PipelineRun& run, int seconds = 30) {
  GstBus* bus = gst_element_get_bus(pipeline);
  const gint64 deadline = g_get_monotonic_time() + gint64{seconds} * G_USEC_PER_SEC;
  bool found = false;
  while (!found) {
    const gint64 left = deadline - g_get_monotonic_time();
    if (left <= 0) break;
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, static_cast<GstClockTime>(left) * GST_USECOND,
        static_cast<GstMessageType>(types | GST_MESSAGE_ERROR | GST_MESSAGE_WARNING | GST_MESSAGE_EOS));
    if (message == nullptr) break;
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_ERROR) run.errors.push_back(MessageText(message));
    if (type == GST_MESSAGE_WARNING) run.warnings.push_back(MessageText(message));
    if (type == GST_MESSAGE_EOS) run.eos = true;
    // Only the pipeline's own state changes count.
    const bool ours = type != GST_MESSAGE_ASYNC_DONE || GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline);
    found = ((type & types) != 0 && ours) || type == GST_MESSAGE_ERROR || type == GST_MESSAGE_EOS;
    gst_message_unref(message);
  }
  gst_object_unref(bus);
  if (!found) run.timedOut = true;
  return found;
}

// Records the messages waiting on the bus; true once the pipeline has
// ended, with an error or at the end of the stream.
inline bool Drain(GstElement* pipeline, PipelineRun& run) {
  GstBus* bus = gst_element_get_bus(pipeline);
  while (GstMessage* message = gst_bus_pop(bus)) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) run.errors.push_back(MessageText(message));
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING) run.warnings.push_back(MessageText(message));
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) run.eos = true;
    gst_message_unref(message);
  }
  gst_object_unref(bus);
  return run.eos || !run.errors.empty();
}

inline std::vector<uint8_t> SampleBytes(GstSample* sample) {
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  std::vector<uint8_t> bytes(gst_buffer_get_size(buffer));
  gst_buffer_extract(buffer, 0, bytes.data(), bytes.size());
  return bytes;
}

// Plays a gst-launch description to its end; elements named "sink" and
// "sound", if any, are appsinks whose buffers are kept.
inline PipelineRun RunPipeline(const std::string& description, int seconds = 30) {
  PipelineRun run;
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (pipeline == nullptr) {
    run.errors.push_back(error != nullptr ? error->message : "cannot parse the pipeline");
    g_clear_error(&error);
    return run;
  }
  g_clear_error(&error);
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
  GstElement* sound = gst_bin_get_by_name(GST_BIN(pipeline), "sound");
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  // Buffers until the end of the stream, or an error.
  const auto ended = [](GstElement* appsink) {
    return appsink == nullptr || gst_app_sink_is_eos(GST_APP_SINK(appsink));
  };
  const auto pull = [](GstElement* appsink) {
    return appsink == nullptr ? nullptr : gst_app_sink_try_pull_sample(GST_APP_SINK(appsink), 10 * GST_MSECOND);
  };
  const gint64 deadline = g_get_monotonic_time() + gint64{seconds} * G_USEC_PER_SEC;
  while (!(ended(sink) && ended(sound)) && g_get_monotonic_time() < deadline) {
    GstSample* frame = pull(sink);
    GstSample* samples = pull(sound);
    if (frame != nullptr) run.frames.push_back(SampleBytes(frame));
    if (samples != nullptr) {
      const std::vector<uint8_t> bytes = SampleBytes(samples);
      run.sound.insert(run.sound.end(), bytes.begin(), bytes.end());
    }
    if (frame == nullptr && samples == nullptr && Drain(pipeline, run) && !run.errors.empty()) break;
    if (frame != nullptr) gst_sample_unref(frame);
    if (samples != nullptr) gst_sample_unref(samples);
  }
  if (sink != nullptr) gst_object_unref(sink);
  if (sound != nullptr) gst_object_unref(sound);
  if (run.errors.empty() && !run.eos) WaitFor(pipeline, GST_MESSAGE_EOS, run, seconds);
  run.factories = FactoriesIn(pipeline);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return run;
}

// Frames of `width` x `height` at `depth` bits, rows padded to 4 bytes,
// from a bottom-up DIB to top-down rows (GStreamer's order); red and blue
// swapped for RGB.
inline std::vector<uint8_t> TopDown(const std::vector<uint8_t>& dib, uint16_t width, uint16_t height, uint16_t depth,
                                    bool swapRedBlue = false) {
  const size_t stride = DibRowBytes(width, depth);
  std::vector<uint8_t> out(stride * height);
  for (size_t row = 0; row < height; ++row) {
    std::copy_n(dib.begin() + static_cast<ptrdiff_t>((height - 1 - row) * stride), stride,
                out.begin() + static_cast<ptrdiff_t>(row * stride));
  }
  if (swapRedBlue) {
    for (size_t row = 0; row < height; ++row) {
      for (size_t x = 0; x < width; ++x) std::swap(out[row * stride + 3 * x], out[row * stride + 3 * x + 2]);
    }
  }
  return out;
}

// A WAVEFORMATEX: format tag, channels, rate, bytes a second, block size,
// bits a sample, and no extra bytes.
inline std::vector<uint8_t> WaveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign,
                                       uint16_t bits) {
  std::vector<uint8_t> format;
  AppendLe16(format, tag);
  AppendLe16(format, channels);
  AppendLe32(format, rate);
  AppendLe32(format, rate * blockAlign);
  AppendLe16(format, blockAlign);
  AppendLe16(format, bits);
  AppendLe16(format, 0);
  return format;
}

// A 24-bit video stream with 16-bit PCM sound beside it, as other programs
// write them.
inline AviWriterSettings RgbWithSoundSettings(uint16_t width, uint16_t height, uint32_t frameRate, uint32_t frames,
                                              uint32_t sampleRate, uint16_t channels) {
  AviWriterSettings settings;
  settings.format.header.biWidth = width;
  settings.format.header.biHeight = height;
  settings.format.header.biBitCount = 24;
  settings.rate = frameRate;
  AviStream sound;
  sound.header.fccType = kAudioStreamType;
  sound.header.scale = 1;
  sound.header.rate = sampleRate;
  sound.header.sampleSize = 2 * channels;
  sound.header.length = sampleRate * frames / frameRate;
  sound.format = WaveFormat(1, channels, sampleRate, static_cast<uint16_t>(2 * channels), 16);
  settings.otherStreams = {sound};
  return settings;
}

// The built-in clip at 24 bits with that sound, two chunks of unequal size
// before each frame (a ramp in each channel), as capture programs write it;
// returns the sound's bytes.
inline std::vector<uint8_t> WriteRgbAviWithSound(const std::string& path, uint16_t width, uint16_t height,
                                                 uint32_t frameRate, uint32_t frames, uint32_t sampleRate,
                                                 uint16_t channels) {
  const std::vector<Bitmap> clip = TestClip(width, height, frames);
  AviWriter writer(path, RgbWithSoundSettings(width, height, frameRate, frames, sampleRate, channels));
  std::vector<uint8_t> samples;
  const size_t bytesPerFrame = 2 * channels * sampleRate / frameRate;
  for (const Bitmap& picture : clip) {
    for (const size_t part : {bytesPerFrame / 4, bytesPerFrame - bytesPerFrame / 4}) {
      std::vector<uint8_t> chunk(part);
      for (size_t b = 0; b < part; ++b) chunk[b] = static_cast<uint8_t>((samples.size() + b) * 7 / 3);
      samples.insert(samples.end(), chunk.begin(), chunk.end());
      writer.WriteChunk(chunk, StreamChunkId(1, 'w', 'b'), true);
    }
    writer.WriteFrame(picture.pixels, StreamChunkId(0, 'd', 'b'), true);
  }
  writer.Finish();
  return samples;
}

class GstTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (!gst_is_initialized()) {
      // A registry of the test's own (no file shared with other tests),
      // from the build's copy when there is one: scanning every plugin of
      // the system takes longer than most tests.
      const std::string registry = File("registry.bin");
      std::error_code ignored;
      std::filesystem::copy_file(VAVIRAVE_GST_REGISTRY_TEMPLATE, registry, ignored);
      setenv("GST_REGISTRY", registry.c_str(), 1);
      gst_init(nullptr, nullptr);
      gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, kPluginName, "zyuv AVI files",
                                 RegisterZyuvFeatures, VAVIRAVE_VERSION, "MIT/X11", "vavirave", "vavirave",
                                 "the vavirave project");
    }
  }

  // A zyuv file of the built-in clip, made by the tool; "ZUDA" relabels
  // the stream as other writers label it.
  std::string MakeZyuvFile(const std::string& name, FormatVariant variant, uint16_t width, uint16_t height,
                           uint32_t frames, bool zuda = false) {
    const std::string uncompressed = File(name + "-" + std::to_string(++filesMade_) + "-in.avi");
    WriteRgbAvi(uncompressed, TestClip(width, height, frames));
    const std::string path = File(name + "-" + std::to_string(filesMade_) + ".avi");
    EXPECT_EQ(
        RunWith({"encode", uncompressed, "-o", path, "--variant", std::string(VariantName(variant)), "--quiet"}).status,
        0);
    if (zuda) Relabel(path, kFourccZyuv, kFourccZuda);
    return path;
  }

  // Every occurrence of one FourCC in the file's header list becomes another.
  static void Relabel(const std::string& path, uint32_t from, uint32_t to) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    const size_t movi = FindId(bytes, kMoviList);
    for (size_t i = 0; i + 4 <= movi; ++i) {
      if (LoadLe32(bytes.data() + i) == from) StoreLe32(bytes.data() + i, to);
    }
    // The tool made the file in this process, as an output that must be new.
    ExpectNewOutput(path, false);
    WriteFileAtomically(path, bytes);
  }

  // `vavirave decode` of the file at `depth`, frames as GStreamer lays them out.
  std::vector<std::vector<uint8_t>> ToolFrames(const std::string& path, uint16_t depth, bool swapRedBlue = false) {
    const std::string decoded = path + "-" + std::to_string(depth) + ".avi";
    EXPECT_EQ(RunWith({"decode", path, "-o", decoded, "--depth", std::to_string(depth), "--force", "--quiet"}).status,
              0);
    const AviFile file = ReadAvi(decoded);
    const BitmapInfoHeader& format = file.contents.videoFormat.header;
    std::vector<std::vector<uint8_t>> frames;
    for (const auto& frame : file.frames) {
      frames.push_back(TopDown(frame, static_cast<uint16_t>(format.biWidth), static_cast<uint16_t>(format.biHeight),
                               depth, swapRedBlue));
    }
    return frames;
  }

 private:
  int filesMade_ = 0;
};
