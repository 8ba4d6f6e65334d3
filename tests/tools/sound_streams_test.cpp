// Sound and other streams through encode and decode: copied byte for byte,
// interleaved as in the input, written to WAV where the output holds only
// pictures, and read back by GStreamer where it is installed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "media/avi/avi_headers.h"
#include "media/avi/riff_ids.h"
#include "media/common/little_endian.h"
#include "tests/tools/tool_test.h"

namespace {

// Builds AVI files with sound, some with AviWriter and some with GStreamer, sends them through
// encode and decode, and compares the sound bytes that come out with those that went in. The
// helpers read a stream's bytes, the order of the chunks and the data of a WAV file, so that
// contents and interleaving are checked apart. Stream 0 is the video and stream 1 the sound in the
// files built here. Tests that need GStreamer skip themselves when it is not installed, and there
// it serves as a second reader beside the project's own.
constexpr uint32_t kWaveId = MakeFourCC('W', 'A', 'V', 'E');
constexpr uint32_t kDataId = MakeFourCC('d', 'a', 't', 'a');

// The bytes of every chunk of `stream`, one after the other.
std::vector<uint8_t> StreamBytes(const std::string& path, unsigned stream) {
  // A stream number that the file does not have gives an empty result and no failure, so callers
  // compare with bytes they know to be there.
  const std::vector<uint8_t> file = ReadFileBytes(path);
  const MemorySource source(file);
  const AviContents contents = ReadAviContents(source);
  std::vector<uint8_t> all, bytes;
  for (const AviFrameChunk& chunk : contents.chunks) {
    if (chunk.stream != stream) continue;
    ReadFrameBytes(source, chunk, bytes);
    all.insert(all.end(), bytes.begin(), bytes.end());
  }
  return all;
}

// The stream number of each chunk, in file order: shows the interleaving.
std::vector<unsigned> ChunkStreams(const std::string& path) {
  std::vector<unsigned> streams;
  // The loop binds to a member of the temporary that ReadAvi returns, which keeps the whole object
  // alive until the loop ends.
  for (const AviFrameChunk& chunk : ReadAvi(path).contents.chunks) streams.push_back(chunk.stream);
  return streams;
}

// The 'data' chunk of a WAV file.
std::vector<uint8_t> WavData(const std::string& path) {
  const std::vector<uint8_t> file = ReadFileBytes(path);
  EXPECT_GE(file.size(), 12u) << path;
  // EXPECT_GE only records the failure, and ASSERT cannot be used in a function that returns a
  // value. This return keeps the reads below inside the file.
  if (file.size() < 12) return {};
  EXPECT_EQ(LoadLe32(file.data() + 8), kWaveId) << path;
  // Chunks start after the 12 bytes of "RIFF", size and "WAVE". A step is the 8-byte header, the
  // data and a pad byte when the size is odd, which the lowest bit of its first byte tells: a size
  // of 5 moves on by 8 + 5 + 1 = 14.
  for (size_t at = 12; at + 8 <= file.size(); at += 8 + LoadLe32(file.data() + at + 4) + (file[at + 4] & 1)) {
    const uint32_t size = LoadLe32(file.data() + at + 4);
    // The loop condition guarantees at + 8 <= file.size(), so the subtraction cannot wrap. A data
    // chunk that claims more than the file holds is passed over.
    if (LoadLe32(file.data() + at) == kDataId && size <= file.size() - at - 8) {
      // Takes exactly the stated size, so a pad byte never counts as sound.
      return {file.begin() + static_cast<ptrdiff_t>(at + 8), file.begin() + static_cast<ptrdiff_t>(at + 8 + size)};
    }
  }
  ADD_FAILURE() << path << " has no data chunk";
  return {};
}

// The shell returns 0 only if the program was found and ran without error.
bool HaveGstreamer() { return std::system("gst-launch-1.0 --version >/dev/null 2>&1") == 0; }

void Gst(const std::string& pipeline) {
  // A failed ASSERT leaves Gst but not the test that called it; the caller goes on with its next
  // statement.
  ASSERT_EQ(std::system(("gst-launch-1.0 -q " + pipeline + " >/dev/null 2>&1").c_str()), 0) << pipeline;
}

// `file` with `count` text streams more (headers only, no chunks) at the
// end of its header list, the list and RIFF sizes mended.
std::vector<uint8_t> WithTextStreams(std::vector<uint8_t> file, size_t count) {
  std::vector<uint8_t> strl(8 + 4 + 8 + kAviStreamHeaderBytes, 0);
  StoreLe32(strl.data(), kListId);
  StoreLe32(strl.data() + 4, 4 + 8 + kAviStreamHeaderBytes);
  StoreLe32(strl.data() + 8, kStrlList);
  StoreLe32(strl.data() + 12, kStrhId);
  StoreLe32(strl.data() + 16, kAviStreamHeaderBytes);
  StoreLe32(strl.data() + 20, kTextStreamType);
  size_t hdrl = 12;
  while (LoadLe32(file.data() + hdrl) != kListId || LoadLe32(file.data() + hdrl + 8) != kHdrlList) {
    hdrl += 8 + LoadLe32(file.data() + hdrl + 4);
  }
  const uint32_t added = static_cast<uint32_t>(count * strl.size());
  const size_t end = hdrl + 8 + LoadLe32(file.data() + hdrl + 4);
  for (size_t i = 0; i < count; ++i) file.insert(file.begin() + static_cast<ptrdiff_t>(end), strl.begin(), strl.end());
  StoreLe32(file.data() + hdrl + 4, LoadLe32(file.data() + hdrl + 4) + added);
  StoreLe32(file.data() + 4, LoadLe32(file.data() + 4) + added);
  return file;
}

class SoundStreamsTest : public ToolTest {
 protected:
  // The whole error text must match, so with the default of "" a run has to be silent as well as
  // successful.
  void Run(const std::vector<std::string>& args, const std::string& expectedErr = "") {
    const ToolRun run = RunWith(args);
    EXPECT_EQ(run.status, 0) << CommandText(args) << run.err;
    EXPECT_EQ(run.err, expectedErr) << CommandText(args);
  }
};

// A file as other programs write it: video, sound and a text stream, the
// sound chunks between the frames in an uneven pattern.
TEST_F(SoundStreamsTest, EveryStreamGoesThroughEncodeAndDecodeInTheInputsOrder) {
  const std::vector<Bitmap> clip = TestClip(16, 8, 6);
  AviWriterSettings settings;
  settings.format.header.biWidth = 16;
  settings.format.header.biHeight = 8;
  settings.format.header.biBitCount = 24;
  settings.rate = 10;
  AviStream sound;
  sound.header.fccType = kAudioStreamType;
  sound.header.scale = 2;
  sound.header.rate = 16000;
  sound.header.sampleSize = 2;
  // Not the length of the sound written below, which comes to 38 bytes or 19 samples. The headers
  // read back are compared with this one.
  sound.header.length = 999;
  // PCM, mono, 8000 Hz, 16-bit, and two extra bytes as a codec may add.
  sound.format = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0, 0, 0};
  sound.name = {'v', 'o', 'i', 'c', 'e', 0};
  AviStream text;
  text.header.fccType = kTextStreamType;
  // Three arbitrary bytes: the format of a stream the tool does not interpret must still come
  // through unchanged.
  text.format = {7, 7, 7};
  // The order here sets the stream numbers used in the chunk ids below: the video is 0, sound 1
  // and text 2.
  settings.otherStreams = {sound, text};
  {
    AviWriter writer(File("in.avi"), settings);
    uint8_t next = 0;
    for (size_t i = 0; i < clip.size(); ++i) {
      // Gives 0, 1, 2, 0, 1, 2 sound chunks before the six frames.
      for (size_t k = 0; k < i % 3; ++k) {
        // The sizes come to 3, 4, 6, 6, 7 and 9 bytes. The odd ones need a pad byte in the file,
        // which must not turn up in the sound.
        std::vector<uint8_t> samples(2 + 2 * k + i);
        // The counter runs on across chunks, so a lost, repeated or swapped chunk changes the
        // joined bytes.
        for (uint8_t& b : samples) b = next++;
        writer.WriteChunk(samples, StreamChunkId(1, 'w', 'b'), true);
      }
      if (i == 2) writer.WriteChunk(std::vector<uint8_t>{'h', 'i'}, StreamChunkId(2, 't', 'x'), true);
      writer.WriteFrame(clip[i].pixels, StreamChunkId(0, 'd', 'b'), true);
    }
    // Sound after the last frame, which a copy that stops with the video would drop.
    writer.WriteChunk(std::vector<uint8_t>{1, 2, 3}, StreamChunkId(1, 'w', 'b'), true);
    writer.Finish();
  }
  const std::vector<uint8_t> soundIn = StreamBytes(File("in.avi"), 1);
  // The order is 0, 1 0, 1 1 2 0, 0, 1 0, 1 1 0 and a final 1, grouped here by frame.
  const std::vector<unsigned> order = ChunkStreams(File("in.avi"));

  Run({"encode", File("in.avi"), "-o", File("z.avi"), "--quiet"});
  // Decodes the file that encode has just made, so out.avi has been through both commands.
  Run({"decode", File("z.avi"), "-o", File("out.avi"), "--quiet"});
  for (const std::string name : {"z.avi", "out.avi"}) {
    const AviFile out = ReadAvi(File(name));
    EXPECT_TRUE(out.contents.problems.empty()) << name;
    // Streams 1 and 2 are indexed below, so a missing stream has to end the test here.
    ASSERT_EQ(out.contents.streams.size(), 3u) << name;
    EXPECT_EQ(out.contents.streams[1].header, sound.header) << name;
    EXPECT_EQ(out.contents.streams[1].format, sound.format) << name;
    EXPECT_EQ(out.contents.streams[1].name, sound.name) << name;
    EXPECT_EQ(out.contents.streams[2].format, text.format) << name;
    EXPECT_EQ(StreamBytes(File(name), 1), soundIn) << name;
    EXPECT_EQ(StreamBytes(File(name), 2), (std::vector<uint8_t>{'h', 'i'})) << name;
    EXPECT_EQ(ChunkStreams(File(name)), order) << name;
    EXPECT_EQ(out.frames.size(), clip.size()) << name;
  }

  // Pictures: the sound into a WAV file, the text stream named as lost.
  Run({"decode", File("z.avi"), "-o", File("p%d.bmp"), "--audio", File("s.wav"), "--quiet"},
      "vavirave: " + File("z.avi") + ": stream 2 ('txts') not kept: " + File("p%d.bmp") + " holds pictures only\n");
  EXPECT_EQ(WavData(File("s.wav")), soundIn);
  const ToolRun lost = RunWith({"decode", File("z.avi"), "-o", File("one.png"), "--quiet"});
  // Streams that a picture cannot hold are reported, but leaving them out is not an error.
  EXPECT_EQ(lost.status, 0);
  EXPECT_EQ(lost.err, "vavirave: " + File("z.avi") +
                          ": stream 1 (audio: PCM, 1 channel, 8000 Hz, 16-bit), stream 2 ('txts') not kept: " +
                          File("one.png") + " holds pictures only (--audio OUT.wav writes the sound)\n");

  // A Y4M stream holds no sound either.
  Run({"decode", File("z.avi"), "-o", File("out.y4m"), "--audio", File("y4m.wav"), "--quiet"},
      "vavirave: " + File("z.avi") + ": stream 2 ('txts') not kept: " + File("out.y4m") + " holds pictures only\n");
  EXPECT_EQ(WavData(File("y4m.wav")), soundIn);

  const ToolRun info = RunWith({"info", File("z.avi")});
  // 38 bytes at 16000 per second are 0.002375 s. Keeping four characters cuts this to "0.00", the
  // two decimals that info prints.
  const std::string seconds = std::to_string(static_cast<double>(soundIn.size()) / 16000.0).substr(0, 4);
  EXPECT_NE(info.out.find("1: 'auds' PCM, 1 channel, 8000 Hz, 16-bit, " + seconds + " s (" +
                          std::to_string(soundIn.size()) + " bytes)"),
            std::string::npos)
      << info.out;
  const ToolRun json = RunWith({"info", File("z.avi"), "--json"});
  EXPECT_NE(json.out.find("\"audio\": {\"format\": \"PCM\", \"formatTag\": 1, \"channels\": 1, "
                          "\"samplesPerSec\": 8000, \"bitsPerSample\": 16"),
            std::string::npos)
      << json.out;
}

// A sound chunk whose header was destroyed, placed by the index: silence of
// its length takes its place, so that the sound after it keeps its time.
TEST_F(SoundStreamsTest, LostSoundBecomesSilenceOfItsLength) {
  AviWriterSettings settings;
  settings.format.header.biWidth = 16;
  settings.format.header.biHeight = 8;
  settings.format.header.biBitCount = 24;
  AviStream sound;
  sound.header.fccType = kAudioStreamType;
  sound.header.sampleSize = 1;
  sound.format = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0};  // 8-bit: silence is 0x80
  settings.otherStreams = {sound};
  const std::vector<Bitmap> clip = TestClip(16, 8, 4);
  std::vector<std::vector<uint8_t>> chunks;
  {
    AviWriter writer(File("in.avi"), settings);
    for (size_t i = 0; i < clip.size(); ++i) {
      // Chunk i holds 30 + i bytes of the value i + 1, so both its length and its contents tell
      // which one it is.
      chunks.emplace_back(30 + i, static_cast<uint8_t>(i + 1));
      writer.WriteChunk(chunks.back(), StreamChunkId(1, 'w', 'b'), true);
      writer.WriteFrame(clip[i].pixels, StreamChunkId(0, 'd', 'b'), true);
    }
    writer.Finish();
  }
  std::vector<uint8_t> file = ReadFileBytes(File("in.avi"));
  // Read before the damage, as the position of the chunk is needed to destroy its header.
  const AviFile intact = ReadAvi(File("in.avi"));
  // Chunks alternate between sound and video, so index 2 in file order is the second sound chunk.
  // Both its id and its size are wiped.
  std::fill_n(file.begin() + static_cast<ptrdiff_t>(intact.contents.chunks[2].offset) - 8, 8, 0);  // sound chunk 1
  WriteFileAtomically(File("in.avi"), file);
  // The expected sound keeps all 31 bytes of the lost chunk as silence, so the chunks after it
  // stay at the same place.
  chunks[1].assign(chunks[1].size(), 0x80);
  std::vector<uint8_t> expected;
  for (const auto& chunk : chunks) expected.insert(expected.end(), chunk.begin(), chunk.end());

  const ToolRun run = RunWith({"encode", File("in.avi"), "-o", File("z.avi"), "--quiet"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("; 1 chunk of other streams lost (PCM sound as silence of its length); 4 frames written"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(StreamBytes(File("z.avi"), 1), expected);
  EXPECT_EQ(ReadAvi(File("z.avi")).frames.size(), 4u);
}

TEST_F(SoundStreamsTest, AudioNeedsASoundTrackAndAWavName) {
  WriteRgbAvi(File("silent.avi"), TestClip(16, 8, 2));
  Run({"encode", File("silent.avi"), "-o", File("z.avi"), "--quiet"});
  const ToolRun none = RunWith({"decode", File("z.avi"), "-o", File("p.png"), "--audio", File("s.wav")});
  // A missing sound track is a matter of the input and gives 1, while the wrong file name below is
  // bad usage and gives 2.
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "vavirave: " + File("z.avi") + ": has no audio stream for --audio\n");
  const ToolRun badName = RunWith({"decode", File("z.avi"), "-o", File("p.png"), "--audio", File("s.mp3")});
  EXPECT_EQ(badName.status, 2);
  // The first command named s.wav, so this shows that its refusal left no empty file behind.
  EXPECT_FALSE(std::filesystem::exists(File("s.wav")));
}

// GStreamer-made files: video with 8, 16 and 24-bit PCM, mono and stereo.
// The sound that comes out is the sound that went in, as the tool and as
// GStreamer read it.
TEST_F(SoundStreamsTest, GstreamerFilesKeepTheirSoundByteForByte) {
  if (!HaveGstreamer()) GTEST_SKIP() << "gst-launch-1.0 is not installed ('make test' installs it)";
  const struct {
    const char* format;
    int channels;
  } tracks[] = {{"U8", 1}, {"S16LE", 2}, {"S24LE", 1}, {"S24LE", 2}};
  for (const auto& track : tracks) {
    const std::string name = std::string(track.format) + "-" + std::to_string(track.channels);
    Gst("videotestsrc num-buffers=4 ! video/x-raw,format=BGR,width=32,height=16,framerate=10/1 ! avimux name=m ! "
        "filesink location=" +
        File("in.avi") +
        " audiotestsrc num-buffers=4 samplesperbuffer=800 wave=ticks ! "
        "audio/x-raw,format=" +
        track.format + ",channels=" + std::to_string(track.channels) + ",rate=8000 ! m.");
    // The sound as GStreamer reads it from its own file.
    Gst("filesrc location=" + File("in.avi") + " ! avidemux ! audio/x-raw ! filesink location=" + File("sound.raw"));
    const std::vector<uint8_t> sound = ReadFileBytes(File("sound.raw"));
    ASSERT_FALSE(sound.empty()) << name;
    EXPECT_EQ(StreamBytes(File("in.avi"), 1), sound) << name;

    Run({"encode", File("in.avi"), "-o", File("z.avi"), "--quiet", "--force"});
    Run({"decode", File("z.avi"), "-o", File("out.avi"), "--quiet", "--force"});
    Run({"decode", File("z.avi"), "-o", File("p%d.png"), "--audio", File("s.wav"), "--quiet", "--force"});
    EXPECT_EQ(StreamBytes(File("z.avi"), 1), sound) << name;
    EXPECT_EQ(StreamBytes(File("out.avi"), 1), sound) << name;
    EXPECT_EQ(WavData(File("s.wav")), sound) << name;
    Gst("filesrc location=" + File("z.avi") + " ! avidemux ! audio/x-raw ! filesink location=" + File("back.raw"));
    EXPECT_EQ(ReadFileBytes(File("back.raw")), sound) << name << " z.avi";
    Gst("filesrc location=" + File("s.wav") + " ! wavparse ! filesink location=" + File("back.raw"));
    EXPECT_EQ(ReadFileBytes(File("back.raw")), sound) << name << " s.wav";
  }
}

// Our OpenDML layout with sound, as GStreamer reads it: every frame and
// every sample of all RIFF parts, through the 'indx' and 'ix##' indexes.
TEST_F(SoundStreamsTest, GstreamerReadsEveryPartOfAnOpenDmlFileWithSound) {
  if (!HaveGstreamer()) GTEST_SKIP() << "gst-launch-1.0 is not installed ('make test' installs it)";
  AviWriterSettings settings;
  settings.format.header.biWidth = 16;
  settings.format.header.biHeight = 16;
  settings.format.header.biBitCount = 24;
  settings.format.header.biSizeImage = 16 * 16 * 3;
  settings.rate = 10;
  settings.riffLimit = 8192;
  const AviStream sound = MonoPcmSound();
  settings.otherStreams = {sound};
  std::vector<uint8_t> video, samples;
  {
    AviWriter writer(File("odml.avi"), settings);
    for (int i = 0; i < 12; ++i) {
      std::vector<uint8_t> chunk(1600);
      for (size_t j = 0; j < chunk.size(); ++j) chunk[j] = static_cast<uint8_t>(i * 31 + j * 7);
      writer.WriteChunk(chunk, StreamChunkId(1, 'w', 'b'), true);
      samples.insert(samples.end(), chunk.begin(), chunk.end());
      std::vector<uint8_t> frame(16 * 16 * 3, static_cast<uint8_t>(i * 20));
      writer.WriteFrame(frame, StreamChunkId(0, 'd', 'b'), true);
      video.insert(video.end(), frame.begin(), frame.end());
    }
    writer.Finish();
  }
  ASSERT_GT(ReadAvi(File("odml.avi")).contents.riffCount, 2u);
  Gst("filesrc location=" + File("odml.avi") + " ! avidemux ! audio/x-raw ! filesink location=" + File("a.raw"));
  EXPECT_EQ(ReadFileBytes(File("a.raw")), samples);
  Gst("filesrc location=" + File("odml.avi") + " ! avidemux ! video/x-raw ! filesink location=" + File("v.raw"));
  EXPECT_EQ(ReadFileBytes(File("v.raw")), video);
}

// GStreamer's 32-bit (BGRx) AVI frames encode as the same pictures in its
// 24-bit ones do.
TEST_F(SoundStreamsTest, GstreamerThirtyTwoBitAviEncodesAsItsTwentyFourBitTwin) {
  if (!HaveGstreamer()) GTEST_SKIP() << "gst-launch-1.0 is not installed ('make test' installs it)";
  for (const char* format : {"BGR", "BGRx"}) {
    Gst(std::string("videotestsrc num-buffers=3 pattern=smpte ! video/x-raw,format=") + format +
        ",width=36,height=16,framerate=10/1 ! avimux ! filesink location=" + File(std::string(format) + ".avi"));
    Run({"encode", File(std::string(format) + ".avi"), "-o", File(std::string(format) + "-z.avi"), "--quiet"});
  }
  const AviFile deep = ReadAvi(File("BGRx-z.avi"));
  // Makes sure that GStreamer really wrote 32 bits; otherwise the test would compare two 24-bit
  // files.
  EXPECT_EQ(ReadAvi(File("BGRx.avi")).contents.videoFormat.header.biBitCount, 32);
  EXPECT_EQ(deep.frames.size(), 3u);
  // Compares the encoded frames, so the fourth byte of each input pixel must have had no effect on
  // them.
  EXPECT_EQ(deep.frames, ReadAvi(File("BGR-z.avi")).frames);
}

}  // namespace

namespace {

// More streams than an output takes is said with the file's name, and a
// header with more stream lists than chunk ids can name is damage; pictures,
// which take no streams, are still written.
TEST_F(SoundStreamsTest, StreamsPastWhatAFileCanTakeAreNamed) {
  WriteRgbAvi(File("rgb.avi"), TestClip(8, 4, 2));
  ASSERT_EQ(RunWith({"encode", File("rgb.avi"), "-o", File("clip.avi"), "--quiet"}).status, 0);
  const struct Case {
    size_t streams;  // in the file, the video with the text streams
    size_t read;     // of them, those a chunk id can name
  } cases[] = {{100, 100}, {150, 150}, {1001, 256}};
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.streams) + " streams";
    WriteFileAtomically(File("many.avi"), WithTextStreams(ReadFileBytes(File("clip.avi")), c.streams - 1));
    const ToolRun info = RunWith({"info", File("many.avi")});
    // Streams the file cannot name are damage, which info's status tells.
    EXPECT_EQ(info.status, c.read < c.streams ? 1 : 0) << name << info.err;
    EXPECT_NE(info.out.find(std::to_string(c.read - 1) + ": 'txts'"), std::string::npos) << name;
    EXPECT_EQ(info.out.find(std::to_string(c.read) + ": 'txts'"), std::string::npos) << name;
    const bool damaged = c.read < c.streams;
    EXPECT_NE(info.out.find(damaged ? "damage   1 found" : "damage   none"), std::string::npos) << name << info.out;
    if (damaged) {
      EXPECT_NE(info.out.find(": stream list past the 256 that chunk ids can name; it and those after it are ignored"),
                std::string::npos)
          << info.out;
    }
    const ToolRun decode = RunWith({"decode", File("many.avi"), "-o", File("out.avi"), "--force", "--quiet"});
    if (c.read <= 100) {
      EXPECT_EQ(decode.status, 0) << name << decode.err;
      EXPECT_EQ(ReadAvi(File("out.avi")).contents.streams.size(), c.read) << name;
      continue;
    }
    EXPECT_EQ(decode.status, 1) << name;
    EXPECT_EQ(decode.err, "vavirave: " + File("many.avi") + ": holds " + std::to_string(c.read) +
                              " streams; an AVI file written here takes at most 100, the video with 99 others\n")
        << name;
    const ToolRun pictures = RunWith({"decode", File("many.avi"), "-o", File("frame-%d.bmp"), "--force"});
    EXPECT_EQ(pictures.status, damaged ? 1 : 0) << name << pictures.err;
    EXPECT_TRUE(std::filesystem::exists(File("frame-1.bmp"))) << name;
    EXPECT_NE(pictures.err.find(", stream 10 ('txts') and " + std::to_string(c.read - 11) + " more not kept: "),
              std::string::npos)
        << name << pictures.err;
  }
}

}  // namespace
