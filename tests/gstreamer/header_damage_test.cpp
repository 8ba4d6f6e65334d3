// The header damage table against GStreamer's own AVI demuxer: for every
// row, the frames and the sound our plugin (pulled and piped) and the tool's
// decode give of the zyuv file are at least what avidemux gives of its
// uncompressed twin with the same edit, and the sound at least what
// avidemux gives of the zyuv file itself (what GStreamer played of it
// before the plugin was installed).
#include <gtest/gtest.h>

#include <iostream>

#include "tests/avi/header_damage.h"
#include "tests/gstreamer/gst_test.h"

namespace {

constexpr uint16_t kWidth = 32;
constexpr uint16_t kHeight = 16;
constexpr uint32_t kFrames = 24;
constexpr uint32_t kFrameRate = 10;
constexpr uint32_t kSampleRate = 8000;
constexpr uint16_t kChannels = 2;

// What came out of a demuxer's pads (or decodebin's) before the end.
struct StreamCounts {
  size_t frames = 0;
  size_t soundBytes = 0;
  std::vector<std::string> errors;
};

GstPadProbeReturn CountBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  auto& counts = *static_cast<StreamCounts*>(data);
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (caps == nullptr) return GST_PAD_PROBE_OK;
  const std::string media = gst_structure_get_name(gst_caps_get_structure(caps, 0));
  gst_caps_unref(caps);
  if (media.starts_with("video/")) ++counts.frames;
  if (media.starts_with("audio/")) counts.soundBytes += gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info));
  return GST_PAD_PROBE_OK;
}

void LinkToFakesink(GstElement* element, GstPad* pad, gpointer data) {
  GstElement* pipeline = GST_ELEMENT(gst_element_get_parent(element));
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  g_object_set(sink, "sync", FALSE, nullptr);
  gst_bin_add(GST_BIN(pipeline), sink);
  gst_element_sync_state_with_parent(sink);
  GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
  gst_pad_link(pad, sinkPad);
  gst_object_unref(sinkPad);
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, CountBuffer, data, nullptr);
  gst_object_unref(pipeline);
}

// filesrc ! [queue !] `element`, each pad it makes counted into a fakesink.
StreamCounts Count(const std::string& path, const std::string& element, bool piped = false) {
  StreamCounts counts;
  const std::string description = "filesrc location=" + path + (piped ? " ! queue" : "") + " ! " + element + " name=d";
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  g_clear_error(&error);
  if (pipeline == nullptr) return counts;
  GstElement* demuxer = gst_bin_get_by_name(GST_BIN(pipeline), "d");
  g_signal_connect(demuxer, "pad-added", G_CALLBACK(LinkToFakesink), &counts);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  PipelineRun run;
  WaitFor(pipeline, GST_MESSAGE_EOS, run, 20);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  counts.errors = run.errors;
  if (run.timedOut) counts.errors.push_back("timed out");
  gst_object_unref(demuxer);
  gst_object_unref(pipeline);
  return counts;
}

class GstHeaderDamageTest : public GstTest {
 protected:
  // The uncompressed clip with 16-bit stereo sound in two uneven chunks a
  // frame, and its zyuv encoding by the tool (which keeps the sound).
  void MakeTwins() {
    twin_ = File("twin.avi");
    WriteRgbAviWithSound(twin_, kWidth, kHeight, kFrameRate, kFrames, kSampleRate, kChannels);
    zyuv_ = File("zyuv.avi");
    ASSERT_EQ(RunWith({"encode", twin_, "-o", zyuv_, "--quiet"}).status, 0);
    // The same two files in small OpenDML parts.
    twinOpenDml_ = RewriteInParts(twin_, 40000);
    zyuvOpenDml_ = RewriteInParts(zyuv_, 6000);
  }

  std::string RewriteInParts(const std::string& path, uint64_t riffLimit) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    const MemorySource source(bytes);
    const AviContents contents = ReadAviContents(source);
    AviWriterSettings settings;
    settings.format = contents.videoFormat;
    const AviStreamHeader& video = contents.streams[0].header;
    settings.fccHandler = video.fccHandler;
    settings.rate = video.rate;
    settings.scale = video.scale;
    settings.otherStreams = {contents.streams[1]};
    settings.riffLimit = riffLimit;
    const std::string out = path + "-odml.avi";
    AviWriter writer(out, settings);
    std::vector<uint8_t> chunk;
    for (const AviFrameChunk& c : contents.chunks) {
      ReadFrameBytes(source, c, chunk);
      if (c.stream == 0)
        writer.WriteFrame(chunk, c.chunkId, c.keyframe);
      else
        writer.WriteChunk(chunk, c.chunkId, c.keyframe);
    }
    writer.Finish();
    EXPECT_GE(LayoutOf(ReadFileBytes(out)).parts.size(), 3u) << out;
    return out;
  }

  std::string Damaged(const std::string& path, const HeaderDamage& damage, int row) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    damage.edit(bytes);
    const std::string out = File("row" + std::to_string(row) + "-" + std::filesystem::path(path).filename().string());
    WriteFileAtomically(out, bytes);
    return out;
  }

  // The tool's decode: its frames, and the bytes of its sound stream.
  StreamCounts ToolCounts(const std::string& path) {
    const std::string decoded = path + "-decoded.avi";
    const ToolRun run = RunWith({"decode", path, "-o", decoded, "--quiet"});
    StreamCounts counts;
    if (!std::filesystem::exists(decoded)) {
      counts.errors.push_back(run.err);
      return counts;
    }
    const AviContents contents = ReadAvi(decoded).contents;
    counts.frames = contents.frames.size();
    for (const AviFrameChunk& chunk : contents.chunks) {
      if (contents.videoStream && chunk.stream != *contents.videoStream && !chunk.lost) counts.soundBytes += chunk.size;
    }
    return counts;
  }

  std::string twin_, zyuv_, twinOpenDml_, zyuvOpenDml_;
};

TEST_F(GstHeaderDamageTest, ThePluginAndTheToolRecoverAtLeastWhatAvidemuxDoes) {
  MakeTwins();
  int row = 0;
  for (const HeaderDamage& damage : HeaderDamages()) {
    SCOPED_TRACE(damage.name);
    ++row;
    const std::string twin = Damaged(damage.openDml ? twinOpenDml_ : twin_, damage, row);
    const std::string zyuv = Damaged(damage.openDml ? zyuvOpenDml_ : zyuv_, damage, row);
    const StreamCounts stock = Count(twin, "avidemux");
    const StreamCounts stockSound = Count(zyuv, "avidemux");
    const StreamCounts pulled = Count(zyuv, "decodebin");
    const StreamCounts piped = Count(zyuv, "decodebin", true);
    const StreamCounts tool = ToolCounts(zyuv);
    const size_t sound = std::max(stock.soundBytes, stockSound.soundBytes);
    for (const auto& [what, ours] : {std::pair{"pulled", &pulled}, {"piped", &piped}, {"tool", &tool}}) {
      EXPECT_GE(ours->frames, stock.frames) << what;
      EXPECT_GE(ours->soundBytes, sound) << what;
      EXPECT_TRUE(ours->errors.empty()) << what << ": " << ours->errors.front();
    }
    // The README's table.
    std::cout << "| " << damage.name << " | " << stock.frames << " / " << sound << " | " << pulled.frames << " / "
              << pulled.soundBytes << " | " << piped.frames << " / " << piped.soundBytes << " | " << tool.frames
              << " / " << tool.soundBytes << " |\n";
  }
}

// Files whose video cannot be played: the sound plays where there is sound
// (through our demuxer, or GStreamer's own where the reader refuses the
// video's format and the typefinder leaves the file to it); where there is
// nothing to play the run ends with an error that says why, and never with
// one saying that a plug-in is missing.
TEST_F(GstHeaderDamageTest, WhatCannotBeReadIsAnErrorWithTheReasonAndTheSoundStillPlays) {
  MakeTwins();
  const auto biSizeTooLarge = [](std::vector<uint8_t>& b) {
    StoreLe32(b.data() + LayoutOf(b).strfs[0] + kChunkHeaderBytes, 5000);
  };
  const auto noSound = [](std::vector<uint8_t>& b) {
    // The sound stream's type and chunks become another stream's.
    const AviLayout layout = LayoutOf(b);
    StoreLe32(b.data() + layout.strhs[1] + kChunkHeaderBytes, MakeFourCC('t', 'x', 't', 's'));
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> edit;
    bool sound;
    const char* reason;  // of the error where there is no sound; "" for any
  };
  const Case cases[] = {
      {"bitmap header size past its chunk", biSizeTooLarge, true, ""},
      {"the same without sound",
       [&](std::vector<uint8_t>& b) {
         biSizeTooLarge(b);
         noSound(b);
       },
       false, ""},
      {"every frame chunk's id destroyed, no sound",
       [&](std::vector<uint8_t>& b) {
         noSound(b);
         const AviLayout layout = LayoutOf(b);
         for (size_t chunk : layout.chunks) StoreLe32(b.data() + chunk, 0x04030201);
         StoreLe32(b.data() + layout.idx1, kJunkId);
       },
       false, "No frame of the file can be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = ReadFileBytes(zyuv_);
    c.edit(bytes);
    const std::string path = File(std::string("unplayable-") + std::to_string(&c - cases) + ".avi");
    WriteFileAtomically(path, bytes);
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    const std::string player = std::string("playbin uri=") + uri + " video-sink=fakesink audio-sink=fakesink";
    g_free(uri);
    // The sound appsink only where there is sound: an unlinked one never ends.
    const std::string decoded =
        c.sound ? " ! decodebin ! audioconvert ! appsink name=sound sync=false" : " ! decodebin ! fakesink";
    for (const std::string& description :
         {player, "filesrc location=" + path + decoded, "filesrc location=" + path + " ! queue" + decoded}) {
      SCOPED_TRACE(description);
      const PipelineRun run = RunPipeline(description);
      EXPECT_FALSE(run.timedOut);
      for (const std::string& error : run.errors)
        EXPECT_EQ(error.find("missing a plug-in"), std::string::npos) << error;
      // playbin's sinks are its own: only its messages are looked at.
      if (description == player) continue;
      if (c.sound) {
        EXPECT_TRUE(run.errors.empty()) << run.errors.front();
        EXPECT_EQ(run.sound.size(), 76800u);
      } else {
        ASSERT_FALSE(run.errors.empty());
        EXPECT_NE(run.errors.front().find(c.reason), std::string::npos) << run.errors.front();
      }
    }
  }
}

// Piped data is judged only against the bytes that have come: the super
// indexes of an intact OpenDML file point past the headers, and are no
// damage.
TEST_F(GstHeaderDamageTest, AnIntactOpenDmlFilePipedPlaysWithoutAWarning) {
  MakeTwins();
  const PipelineRun run = RunPipeline("filesrc location=" + zyuvOpenDml_ +
                                      " ! queue ! decodebin ! videoconvert ! appsink name=sink sync=false");
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  EXPECT_TRUE(run.warnings.empty()) << run.warnings.front();
  EXPECT_EQ(run.frames.size(), kFrames);
}

}  // namespace
