// Sound beside the zyuv video: each sound stream on a pad of its own with
// the caps of GStreamer's RIFF helpers, its samples through decodebin the
// same as the input's, pulled or piped; the discoverer sees every stream.
#include <gst/pbutils/pbutils.h>
#include <gtest/gtest.h>

#include "gstreamer/demux/sound_caps.h"
#include "tests/gstreamer/gst_test.h"

namespace {

constexpr uint16_t kWidth = 16;
constexpr uint16_t kHeight = 8;
constexpr uint32_t kFrames = 10;
constexpr uint32_t kFrameRate = 10;
constexpr uint32_t kSampleRate = 8000;
constexpr uint16_t kChannels = 2;

class GstSoundTest : public GstTest {
 protected:
  // A 24-bit clip with 16-bit stereo PCM as other programs write it (the
  // sound in uneven chunks between the frames), encoded by the tool, which
  // keeps the sound. Returns the zyuv file; `samples` gets the sound.
  std::string MakeFileWithSound(std::vector<uint8_t>& samples) {
    const std::string input = File("with-sound.avi");
    samples = WriteRgbAviWithSound(input, kWidth, kHeight, kFrameRate, kFrames, kSampleRate, kChannels);
    const std::string path = File("zyuv-with-sound.avi");
    EXPECT_EQ(RunWith({"encode", input, "-o", path, "--quiet"}).status, 0);
    return path;
  }
};

TEST_F(GstSoundTest, TheSoundThroughDecodebinIsTheInputsWithEveryFrame) {
  std::vector<uint8_t> samples;
  const std::string path = MakeFileWithSound(samples);
  const auto frames = ToolFrames(path, 24);
  for (const char* before : {"", "queue ! "}) {
    SCOPED_TRACE(*before != 0 ? "piped" : "pulled");
    const PipelineRun run = RunPipeline("filesrc location=" + path + " ! " + before +
                                        "decodebin name=d d. ! videoconvert ! video/x-raw,format=BGR ! appsink "
                                        "name=sink sync=false d. ! audioconvert ! audio/x-raw,format=S16LE ! appsink "
                                        "name=sound sync=false");
    EXPECT_TRUE(run.errors.empty()) << run.errors.front();
    EXPECT_TRUE(run.warnings.empty()) << run.warnings.front();
    EXPECT_EQ(run.frames, frames);
    EXPECT_EQ(run.sound, samples);
  }
}

TEST_F(GstSoundTest, LostSoundIsAGapOfItsLength) {
  std::vector<uint8_t> samples;
  const std::string path = MakeFileWithSound(samples);
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  // The header of the third sound chunk overwritten: the index still says
  // how long it was, and audiorate fills the gap with silence.
  const AviContents contents = ReadAvi(path).contents;
  size_t before = 0;
  int found = 0;
  for (const AviFrameChunk& chunk : contents.chunks) {
    if (chunk.stream != 1) continue;
    if (found++ == 2) {
      std::fill_n(bytes.begin() + static_cast<ptrdiff_t>(chunk.offset - kChunkHeaderBytes), kChunkHeaderBytes, 0);
      std::fill_n(samples.begin() + static_cast<ptrdiff_t>(before), chunk.size, 0);
      break;
    }
    before += chunk.size;
  }
  const std::string damaged = File("lost-sound.avi");
  WriteFileAtomically(damaged, bytes);
  const PipelineRun run = RunPipeline("filesrc location=" + damaged +
                                      " ! decodebin name=d d. ! videoconvert ! fakesink d. ! audioconvert ! audiorate "
                                      "tolerance=0 ! audio/x-raw,format=S16LE ! appsink name=sound sync=false");
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  EXPECT_EQ(run.warnings.size(), 1u);
  EXPECT_EQ(run.sound, samples);
}

TEST_F(GstSoundTest, TheDiscovererSeesEveryStream) {
  std::vector<uint8_t> samples;
  const std::string path = MakeFileWithSound(samples);
  GstDiscoverer* discoverer = gst_discoverer_new(10 * GST_SECOND, nullptr);
  gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
  GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri, nullptr);
  g_free(uri);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(gst_discoverer_info_get_result(info), GST_DISCOVERER_OK);
  EXPECT_EQ(gst_discoverer_info_get_duration(info), GST_SECOND * kFrames / kFrameRate);
  EXPECT_TRUE(gst_discoverer_info_get_seekable(info));
  GList* videos = gst_discoverer_info_get_video_streams(info);
  GList* sounds = gst_discoverer_info_get_audio_streams(info);
  ASSERT_EQ(g_list_length(videos), 1u);
  ASSERT_EQ(g_list_length(sounds), 1u);
  auto* video = static_cast<GstDiscovererVideoInfo*>(videos->data);
  EXPECT_EQ(gst_discoverer_video_info_get_width(video), kWidth);
  EXPECT_EQ(gst_discoverer_video_info_get_height(video), kHeight);
  EXPECT_EQ(gst_discoverer_video_info_get_framerate_num(video), kFrameRate);
  EXPECT_EQ(gst_discoverer_video_info_get_framerate_denom(video), 1u);
  auto* sound = static_cast<GstDiscovererAudioInfo*>(sounds->data);
  EXPECT_EQ(gst_discoverer_audio_info_get_channels(sound), kChannels);
  EXPECT_EQ(gst_discoverer_audio_info_get_sample_rate(sound), kSampleRate);
  gst_discoverer_stream_info_list_free(videos);
  gst_discoverer_stream_info_list_free(sounds);
  gst_discoverer_info_unref(info);
  g_object_unref(discoverer);
}

// The usual sound formats get the caps their decoders take.
TEST_F(GstSoundTest, SoundFormatsGetTheirDecodersCaps) {
  struct FormatCase {
    uint16_t tag;
    uint16_t blockAlign;
    uint16_t bits;
    const char* mediaType;
  };
  const FormatCase cases[] = {
      {0x0001, 4, 16, "audio/x-raw"},     // PCM
      {0x0011, 256, 4, "audio/x-adpcm"},  // IMA ADPCM
      {0x0002, 256, 4, "audio/x-adpcm"},  // Microsoft ADPCM
      {0x0055, 1, 0, "audio/mpeg"},       // MP3
      {0x0006, 2, 8, "audio/x-alaw"},
  };
  GstElement* demuxer = gst_element_factory_make("zyuvdemux", nullptr);
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.mediaType);
    AviStream stream;
    stream.header.fccType = kAudioStreamType;
    stream.header.rate = kSampleRate;
    stream.header.scale = 1;
    stream.format = WaveFormat(c.tag, kChannels, kSampleRate, c.blockAlign, c.bits);
    const SoundStreamCaps caps = MakeSoundStreamCaps(demuxer, stream);
    ASSERT_NE(caps.caps, nullptr);
    EXPECT_STREQ(gst_structure_get_name(gst_caps_get_structure(caps.caps, 0)), c.mediaType);
    EXPECT_FALSE(caps.codec.empty());
    gst_caps_unref(caps.caps);
  }
  // A format GStreamer does not know.
  AviStream unknown;
  unknown.format = WaveFormat(0x7777, 1, kSampleRate, 1, 8);
  EXPECT_EQ(MakeSoundStreamCaps(demuxer, unknown).caps, nullptr);
  gst_object_unref(demuxer);
}

}  // namespace
