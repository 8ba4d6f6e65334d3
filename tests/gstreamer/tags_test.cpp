// The tags the demuxer gives, as a player or gst-discoverer-1.0 reads them
// from the bus: the container ("AVI"), the video codec with its variant,
// and the video's bitrate, its bytes over its duration, or, from a pipe
// (frames not known yet), the main header's rate.
#include <gtest/gtest.h>

#include "tests/gstreamer/gst_test.h"

namespace {

class GstTagsTest : public GstTest {};

// Plays the description to its end; every tag list posted on the bus, merged.
GstTagList* TagsOfRun(const std::string& description, PipelineRun& run) {
  GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
  GstTagList* tags = gst_tag_list_new_empty();
  if (pipeline == nullptr) {
    run.errors.push_back("cannot parse " + description);
    return tags;
  }
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  const auto types = static_cast<GstMessageType>(GST_MESSAGE_TAG | GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
  while (GstMessage* message = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND, types)) {
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_TAG) {
      GstTagList* posted = nullptr;
      gst_message_parse_tag(message, &posted);
      gst_tag_list_insert(tags, posted, GST_TAG_MERGE_KEEP);
      gst_tag_list_unref(posted);
    }
    if (type == GST_MESSAGE_ERROR) run.errors.push_back(MessageText(message));
    run.eos = type == GST_MESSAGE_EOS;
    gst_message_unref(message);
    if (type != GST_MESSAGE_TAG) break;
  }
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return tags;
}

std::string StringTag(const GstTagList* tags, const char* tag) {
  gchar* value = nullptr;
  if (!gst_tag_list_get_string(tags, tag, &value)) return "";
  std::string text = value;
  g_free(value);
  return text;
}

TEST_F(GstTagsTest, ContainerCodecAndBitrateAreTagged) {
  const struct Case {
    FormatVariant variant;
    const char* codec;
  } cases[] = {{FormatVariant::Truncated, "zyuv Truncated"},
               {FormatVariant::Packed, "zyuv Packed"},
               {FormatVariant::Compressed, "zyuv Compressed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codec);
    const std::string path = MakeZyuvFile("clip", c.variant, 32, 16, 6);
    // A main header whose rate is not the video's, as in a file with sound.
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    const uint32_t maxBytesPerSec = 12345;
    StoreLe32(bytes.data() + FindId(bytes, kAvihId) + kChunkHeaderBytes + 4, maxBytesPerSec);
    ExpectNewOutput(path, false);
    WriteFileAtomically(path, bytes);
    const AviFile file = ReadAvi(path);
    ASSERT_EQ(file.contents.mainHeader.maxBytesPerSec, maxBytesPerSec);
    uint64_t frameBytes = 0;
    for (const auto& frame : file.frames) frameBytes += frame.size();
    // Six frames at 15 a second: 0.4 seconds.
    const guint fromFrames = static_cast<guint>(frameBytes * 8 * 15 / 6);
    const guint fromMainHeader = maxBytesPerSec * 8;

    const struct Mode {
      const char* name;
      std::string source;
      guint bitrate;
    } modes[] = {{"pulled", "filesrc location=" + path, fromFrames},
                 {"pushed", "filesrc location=" + path + " ! queue", fromMainHeader}};
    for (const Mode& mode : modes) {
      SCOPED_TRACE(mode.name);
      PipelineRun run;
      GstTagList* tags = TagsOfRun(mode.source + " ! zyuvdemux name=d d.video_0 ! fakesink", run);
      EXPECT_TRUE(run.errors.empty()) << run.errors.front();
      EXPECT_TRUE(run.eos);
      EXPECT_EQ(StringTag(tags, GST_TAG_CONTAINER_FORMAT), "AVI");
      EXPECT_EQ(StringTag(tags, GST_TAG_VIDEO_CODEC), c.codec);
      guint bitrate = 0;
      EXPECT_TRUE(gst_tag_list_get_uint(tags, GST_TAG_BITRATE, &bitrate));
      EXPECT_EQ(bitrate, mode.bitrate);
      gst_tag_list_unref(tags);
    }
  }
}

}  // namespace
