// zyuvdec on several driver copies at once: the same buffers, timestamps
// and order as on the streaming thread alone, across new caps too and into
// a sink's pool of two buffers (which must grow for the frames in flight,
// or the decoder would wait for a buffer it holds itself); a seek
// while frames are in flight shows the frames from there on; a frame the
// driver refuses ends the run with its error after the frames before it;
// a frame comes out while the source waits for it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <gst/app/gstappsrc.h>
#include <gst/video/gstvideopool.h>

#include "gstreamer/caps/zyuv_caps.h"
#include "tests/gstreamer/gst_test.h"

namespace {

struct TimedFrame {
  std::vector<uint8_t> bytes;
  GstClockTime pts = GST_CLOCK_TIME_NONE;
  GstClockTime duration = GST_CLOCK_TIME_NONE;

  bool operator==(const TimedFrame&) const = default;
};

// The elements from the demuxer on, into an appsink named "sink" that
// holds one buffer, so that the decoder keeps frames in flight behind it.
std::string Decoding(const std::string& path, unsigned threads, const std::string& format) {
  return "filesrc location=" + path + " ! zyuvdemux ! zyuvdec threads=" + std::to_string(threads) +
         " ! video/x-raw,format=" + format + " ! appsink name=sink sync=false max-buffers=1";
}

TimedFrame Pull(GstElement* sink, GstClockTime timeout = 10 * GST_SECOND) {
  TimedFrame frame;
  GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), timeout);
  if (sample == nullptr) return frame;
  frame.bytes = SampleBytes(sample);
  frame.pts = GST_BUFFER_PTS(gst_sample_get_buffer(sample));
  frame.duration = GST_BUFFER_DURATION(gst_sample_get_buffer(sample));
  gst_sample_unref(sample);
  return frame;
}

// A pipeline of Decoding's, playing.
class Playing {
 public:
  // `prepare` sees the pipeline before it plays.
  explicit Playing(const std::string& description, const std::function<void(GstElement*)>& prepare = {}) {
    GError* error = nullptr;
    pipeline_ = gst_parse_launch(description.c_str(), &error);
    if (error != nullptr) run.errors.push_back(error->message);
    g_clear_error(&error);
    sink_ = gst_bin_get_by_name(GST_BIN(pipeline_), "sink");
    if (prepare) prepare(pipeline_);
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  }
  ~Playing() {
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(sink_);
    gst_object_unref(pipeline_);
  }
  Playing(const Playing&) = delete;
  Playing& operator=(const Playing&) = delete;

  // The next buffer; empty at the end of the stream or after an error.
  TimedFrame Next() { return Pull(sink_); }
  // Every buffer to the end, and the messages of the end.
  std::vector<TimedFrame> Rest() {
    std::vector<TimedFrame> frames;
    const gint64 deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
    bool ended = false;
    while (g_get_monotonic_time() < deadline) {
      TimedFrame frame = Pull(sink_, 20 * GST_MSECOND);
      if (!frame.bytes.empty()) {
        frames.push_back(std::move(frame));
      } else if (ended) {
        break;
      } else {
        // One more look once the end is seen: a buffer may have come between.
        ended = Drain(pipeline_, run) ||
                (gst_app_sink_is_eos(GST_APP_SINK(sink_)) && WaitFor(pipeline_, GST_MESSAGE_EOS, run, 10));
      }
    }
    if (!ended) run.timedOut = true;
    return frames;
  }
  GstElement* Named(const char* name) { return gst_bin_get_by_name(GST_BIN(pipeline_), name); }
  bool SeekToFrame(gint64 frame) {
    return gst_element_seek_simple(pipeline_, GST_FORMAT_DEFAULT,
                                   static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), frame);
  }

  PipelineRun run;

 private:
  GstElement* pipeline_ = nullptr;
  GstElement* sink_ = nullptr;
};

// The sink offers a pool of at most two buffers, as sinks with buffers of
// their own do.
GstPadProbeReturn OfferSmallPool(GstPad*, GstPadProbeInfo* info, gpointer) {
  GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
  if (GST_QUERY_TYPE(query) != GST_QUERY_ALLOCATION) return GST_PAD_PROBE_OK;
  GstCaps* caps = nullptr;
  gst_query_parse_allocation(query, &caps, nullptr);
  GstVideoInfo video;
  if (caps == nullptr || !gst_video_info_from_caps(&video, caps)) return GST_PAD_PROBE_OK;
  GstBufferPool* pool = gst_video_buffer_pool_new();
  GstStructure* config = gst_buffer_pool_get_config(pool);
  gst_buffer_pool_config_set_params(config, caps, static_cast<guint>(video.size), 1, 2);
  gst_buffer_pool_set_config(pool, config);
  gst_query_add_allocation_pool(query, pool, static_cast<guint>(video.size), 1, 2);
  gst_object_unref(pool);
  return GST_PAD_PROBE_HANDLED;
}

class GstDecodeThreadsTest : public GstTest {};

TEST_F(GstDecodeThreadsTest, SeveralThreadsGiveTheBuffersOfOneForEveryVariant) {
  using enum FormatVariant;
  struct Case {
    FormatVariant variant;
    const char* format;
  };
  const Case cases[] = {{Truncated, "BGR"}, {Packed, "RGB"}, {Compressed, "RGB15"}, {Compressed, "BGR"}};
  for (const Case& c : cases) {
    const std::string path = MakeZyuvFile("clip", c.variant, 96, 40, 30);
    std::vector<TimedFrame> one;
    {
      Playing playing(Decoding(path, 1, c.format));
      one = playing.Rest();
      EXPECT_TRUE(playing.run.eos);
    }
    ASSERT_EQ(one.size(), 30u);
    for (unsigned threads : {2u, 3u, 8u}) {
      SCOPED_TRACE(std::string(VariantName(c.variant)) + " " + c.format + ", " + std::to_string(threads) + " threads");
      Playing playing(Decoding(path, threads, c.format));
      const std::vector<TimedFrame> several = playing.Rest();
      EXPECT_TRUE(playing.run.errors.empty()) << playing.run.errors.front();
      EXPECT_TRUE(playing.run.eos);
      ASSERT_EQ(several.size(), one.size());
      for (size_t i = 0; i < one.size(); ++i) EXPECT_TRUE(several[i] == one[i]) << "frame " << i;
    }
  }
}

TEST_F(GstDecodeThreadsTest, ASmallPoolDownstreamGrowsForTheFramesInFlight) {
  const std::string path = MakeZyuvFile("clip", FormatVariant::Truncated, 64, 32, 20);
  std::vector<TimedFrame> one;
  {
    Playing playing(Decoding(path, 1, "BGR"));
    one = playing.Rest();
  }
  ASSERT_EQ(one.size(), 20u);
  Playing playing(Decoding(path, 4, "BGR"), [](GstElement* pipeline) {
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, OfferSmallPool, nullptr, nullptr);
    gst_object_unref(pad);
    gst_object_unref(sink);
  });
  const std::vector<TimedFrame> several = playing.Rest();
  EXPECT_FALSE(playing.run.timedOut);
  EXPECT_TRUE(playing.run.errors.empty()) << playing.run.errors.front();
  ASSERT_EQ(several.size(), one.size());
  for (size_t i = 0; i < one.size(); ++i) EXPECT_TRUE(several[i] == one[i]) << "frame " << i;
}

TEST_F(GstDecodeThreadsTest, NewCapsComeAfterTheFramesInFlightOfTheOld) {
  // Another size and variant half-way: the frames in flight of the first
  // go out in it before the decoder takes the second.
  const std::string paths[] = {MakeZyuvFile("small", FormatVariant::Packed, 64, 32, 10),
                               MakeZyuvFile("large", FormatVariant::Compressed, 96, 40, 10)};
  const auto decode = [&](unsigned threads) {
    Playing playing("appsrc name=src format=time ! zyuvdec threads=" + std::to_string(threads) +
                    " ! video/x-raw,format=BGR ! appsink name=sink sync=false max-buffers=1");
    GstElement* source = playing.Named("src");
    GstClockTime time = 0;
    for (const std::string& path : paths) {
      const AviFile file = ReadAvi(path);
      GstCaps* caps = ZyuvStreamCaps(file.contents.videoFormat, FrameRate{15, 1});
      g_object_set(source, "caps", caps, nullptr);
      gst_caps_unref(caps);
      for (const std::vector<uint8_t>& frame : file.frames) {
        GstBuffer* buffer = gst_buffer_new_memdup(frame.data(), frame.size());
        GST_BUFFER_PTS(buffer) = time;
        GST_BUFFER_DURATION(buffer) = GST_SECOND / 15;
        time += GST_SECOND / 15;
        gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
      }
    }
    gst_app_src_end_of_stream(GST_APP_SRC(source));
    gst_object_unref(source);
    std::vector<TimedFrame> frames = playing.Rest();
    EXPECT_TRUE(playing.run.errors.empty()) << playing.run.errors.front();
    EXPECT_TRUE(playing.run.eos);
    return frames;
  };
  const std::vector<TimedFrame> one = decode(1);
  ASSERT_EQ(one.size(), 20u);
  EXPECT_EQ(one[0].bytes.size(), 64u * 32 * 3);
  EXPECT_EQ(one[10].bytes.size(), 96u * 40 * 3);
  for (unsigned threads : {2u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const std::vector<TimedFrame> several = decode(threads);
    ASSERT_EQ(several.size(), one.size());
    for (size_t i = 0; i < one.size(); ++i) EXPECT_TRUE(several[i] == one[i]) << "frame " << i;
  }
}

TEST_F(GstDecodeThreadsTest, EachFrameComesOutBeforeTheNextGoesIn) {
  // A source that waits for each picture (a live one, a player stepping):
  // the frames in flight go out without the streaming thread coming back.
  const std::string path = MakeZyuvFile("clip", FormatVariant::Compressed, 64, 32, 6);
  const AviFile file = ReadAvi(path);
  Playing playing(
      "appsrc name=src format=time ! zyuvdec threads=4 ! video/x-raw,format=BGR ! appsink name=sink "
      "sync=false max-buffers=1");
  GstElement* source = playing.Named("src");
  GstCaps* caps = ZyuvStreamCaps(file.contents.videoFormat, FrameRate{15, 1});
  g_object_set(source, "caps", caps, nullptr);
  gst_caps_unref(caps);
  GstClockTime time = 0;
  for (size_t i = 0; i < file.frames.size(); ++i) {
    GstBuffer* buffer = gst_buffer_new_memdup(file.frames[i].data(), file.frames[i].size());
    GST_BUFFER_PTS(buffer) = time;
    time += GST_SECOND / 15;
    gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
    EXPECT_EQ(playing.Next().bytes.size(), 64u * 32 * 3) << "frame " << i;
  }
  gst_app_src_end_of_stream(GST_APP_SRC(source));
  gst_object_unref(source);
  EXPECT_TRUE(playing.Rest().empty());
  EXPECT_TRUE(playing.run.errors.empty()) << playing.run.errors.front();
  EXPECT_TRUE(playing.run.eos);
}

TEST_F(GstDecodeThreadsTest, ASeekWithFramesInFlightShowsTheFramesFromThere) {
  constexpr uint32_t kFrames = 40;
  const std::string path = MakeZyuvFile("clip", FormatVariant::Compressed, 160, 96, kFrames);
  std::vector<TimedFrame> expected;
  {
    Playing playing(Decoding(path, 1, "BGR"));
    expected = playing.Rest();
  }
  ASSERT_EQ(expected.size(), kFrames);
  Playing playing(Decoding(path, 4, "BGR"));
  // The sink holds one buffer and nothing pulls: the decoder's slots fill.
  ASSERT_TRUE(playing.Next() == expected[0]);
  g_usleep(50 * 1000);
  // Backwards, forwards, and to the last frame, each with frames in flight.
  for (const size_t target : {25u, 3u, 30u, kFrames - 1}) {
    SCOPED_TRACE("seek to frame " + std::to_string(target));
    ASSERT_TRUE(playing.SeekToFrame(static_cast<gint64>(target)));
    EXPECT_TRUE(playing.Next() == expected[target]);
    if (target + 1 < kFrames) {
      EXPECT_TRUE(playing.Next() == expected[target + 1]);
    }
    g_usleep(20 * 1000);
  }
  EXPECT_TRUE(playing.Rest().empty());
  EXPECT_TRUE(playing.run.eos);
  EXPECT_TRUE(playing.run.errors.empty()) << playing.run.errors.front();
}

TEST_F(GstDecodeThreadsTest, AFrameTheDriverRefusesEndsTheRunAfterTheFramesBeforeIt) {
  constexpr size_t kBad = 9;
  const std::string path = MakeZyuvFile("clip", FormatVariant::Packed, 64, 32, 24);
  std::vector<TimedFrame> expected;
  {
    Playing playing(Decoding(path, 1, "BGR"));
    expected = playing.Rest();
  }
  AviFile file = ReadAvi(path);
  file.frames[kBad].resize(file.frames[kBad].size() / 2);
  const std::string shortened = File("short.avi");
  WriteAvi(shortened, file.contents.videoFormat, file.frames);
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    Playing playing(Decoding(shortened, threads, "BGR"));
    const std::vector<TimedFrame> frames = playing.Rest();
    ASSERT_FALSE(playing.run.errors.empty());
    EXPECT_NE(playing.run.errors[0].find("Frame 9: frame of"), std::string::npos) << playing.run.errors[0];
    // Those before it, in order, as far as they got before the error.
    ASSERT_LE(frames.size(), kBad);
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(frames[i] == expected[i]) << "frame " << i;
  }
}

}  // namespace
