// Seeking as players seek: playbin to a frame number and to a time, and the
// picture shown is that frame of the tool's decode, with that frame's time.
#include <gtest/gtest.h>

#include "tests/gstreamer/gst_test.h"

namespace {

// Seeks a paused playbin and compares the picture it then holds with the tool's decode, byte for
// byte and by timestamp. PausedPlayer waits for the first preroll; each SeekTo flushes, waits for
// the next one and pulls it, so the player stays paused until it is destroyed. Messages from all
// these waits gather in one `run`, checked before and after the seeks. A second pipeline, with a
// queue after filesrc, must refuse to seek.
class GstSeekTest : public GstTest {};

// playbin paused on the file, its pictures in 24-bit BGR into an appsink.
struct PausedPlayer {
  GstElement* playbin = nullptr;
  GstElement* sink = nullptr;
  PipelineRun run;

  explicit PausedPlayer(const std::string& path) {
    playbin = gst_element_factory_make("playbin", nullptr);
    GError* error = nullptr;
    // TRUE gives the bin a ghost pad for videoconvert's open sink pad, through which playbin links
    // it as a video sink.
    GstElement* video = gst_parse_bin_from_description(
        "videoconvert ! video/x-raw,format=BGR ! appsink name=sink sync=false", TRUE, &error);
    g_clear_error(&error);
    // This lookup returns a reference of its own, which the destructor drops.
    sink = gst_bin_get_by_name(GST_BIN(video), "sink");
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    g_object_set(playbin, "uri", uri, "video-sink", video, "audio-sink", gst_element_factory_make("fakesink", nullptr),
                 nullptr);
    g_free(uri);
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    WaitFor(playbin, GST_MESSAGE_ASYNC_DONE, run);
  }
  ~PausedPlayer() {
    // An element must be in the NULL state before its last reference goes.
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(playbin);
  }

  // The picture shown after a flushing, accurate seek, and its time.
  std::vector<uint8_t> SeekTo(GstFormat format, gint64 position, GstClockTime* time = nullptr) {
    // The flush throws out the picture already held, so the paused sink prerolls again; ACCURATE
    // asks for the exact position instead of a nearby keyframe.
    if (!gst_element_seek_simple(playbin, format,
                                 static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), position)) {
      // An empty result equals no expected frame, so a refused seek shows up as a mismatch in the
      // caller.
      return {};
    }
    WaitFor(playbin, GST_MESSAGE_ASYNC_DONE, run);
    GstSample* sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(sink), 10 * GST_SECOND);
    if (sample == nullptr) return {};
    std::vector<uint8_t> bytes = SampleBytes(sample);
    if (time != nullptr) *time = GST_BUFFER_PTS(gst_sample_get_buffer(sample));
    gst_sample_unref(sample);
    return bytes;
  }
};

TEST_F(GstSeekTest, SeeksByFrameAndByTimeShowThatFrame) {
  constexpr uint32_t kFrames = 12;
  const std::string path = MakeZyuvFile("clip", FormatVariant::Compressed, 32, 16, kFrames);  // 15 frames a second
  const auto expected = ToolFrames(path, 24);
  PausedPlayer player(path);
  ASSERT_TRUE(player.run.errors.empty()) << player.run.errors.front();
  // Counts in half frames of 1/30 s, rounded down: at(5) is 10/30 s, or 333333333 ns, and at(9, 1)
  // is 19/30 s, or 633333333 ns.
  const auto at = [](uint64_t frame, uint64_t half = 0) {
    return static_cast<gint64>(gst_util_uint64_scale(2 * frame + half, GST_SECOND, 30));
  };
  struct SeekCase {
    GstFormat format;
    gint64 position;
    size_t frame;
  };
  // The order jumps both back and forth. at(4) - 1 is 266666665 ns, one short of frame 4, so frame
  // 3 is still due.
  const SeekCase cases[] = {
      {GST_FORMAT_DEFAULT, 7, 7},
      {GST_FORMAT_DEFAULT, 2, 2},
      {GST_FORMAT_TIME, at(5), 5},
      // Half-way through a frame, or just before the next, shows it.
      {GST_FORMAT_TIME, at(9, 1), 9},
      {GST_FORMAT_TIME, at(4) - 1, 3},
      {GST_FORMAT_DEFAULT, kFrames - 1, kFrames - 1},
      {GST_FORMAT_TIME, 0, 0},
  };
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(std::string(gst_format_get_name(c.format)) + " " + std::to_string(c.position));
    GstClockTime time = GST_CLOCK_TIME_NONE;
    EXPECT_EQ(player.SeekTo(c.format, c.position, &time), expected[c.frame]);
    // The frame's own time, not the position sought.
    EXPECT_EQ(time, static_cast<GstClockTime>(at(c.frame)));
  }
  EXPECT_TRUE(player.run.errors.empty()) << player.run.errors.front();
  gint64 frames = 0;
  gint64 duration = 0;
  EXPECT_TRUE(gst_element_query_duration(player.playbin, GST_FORMAT_TIME, &duration));
  // 12 frames at 15 a second last 800000000 ns.
  EXPECT_EQ(duration, static_cast<gint64>(gst_util_uint64_scale(kFrames, GST_SECOND, 15)));
  EXPECT_TRUE(gst_element_query_duration(player.playbin, GST_FORMAT_DEFAULT, &frames));
  EXPECT_EQ(frames, kFrames);
}

TEST_F(GstSeekTest, PipedDataSaysItCannotSeek) {
  const std::string path = MakeZyuvFile("clip", FormatVariant::Packed, 16, 8, 4);
  // The queue passes data on in push mode only, so nothing after it can pull from the file by
  // offset.
  GstElement* pipeline = gst_parse_launch(
      ("filesrc location=" + path + " ! queue ! decodebin ! videoconvert ! appsink sync=false").c_str(), nullptr);
  PipelineRun run;
  gst_element_set_state(pipeline, GST_STATE_PAUSED);
  EXPECT_TRUE(WaitFor(pipeline, GST_MESSAGE_ASYNC_DONE, run));
  GstQuery* seeking = gst_query_new_seeking(GST_FORMAT_TIME);
  // Starts as TRUE so that a query nobody answers fails the check below.
  gboolean seekable = TRUE;
  if (gst_element_query(pipeline, seeking)) gst_query_parse_seeking(seeking, nullptr, &seekable, nullptr, nullptr);
  gst_query_unref(seeking);
  EXPECT_FALSE(seekable);
  EXPECT_FALSE(gst_element_seek_simple(pipeline, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0));
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
}

}  // namespace
