// repair over damaged files: the output reads back without damage, every
// frame and sound chunk the reader recovered is in it byte for byte and in
// its place (a lost frame as a dropped frame, lost PCM sound as silence),
// and GStreamer's own demuxer reads all of it. A batch goes on past a bad
// file and says so in its summary and status.
#include <gtest/gtest.h>

#include <functional>

#include "media/common/little_endian.h"
#include "tests/avi/header_damage.h"
#include "tests/tools/tool_program.h"
#include "tests/tools/tool_test.h"

namespace {

constexpr uint16_t kWidth = 64;
constexpr uint16_t kHeight = 20;
constexpr size_t kFrames = 10;
constexpr uint32_t kSoundChunkBytes = 1000;

// The bytes of `stream` as a writer of its chunks gives them: lost PCM
// chunks as the silence of their length.
std::vector<uint8_t> StreamBytes(const std::vector<uint8_t>& file, unsigned stream) {
  const MemorySource source(file);
  const AviContents contents = ReadAviContents(source);
  std::vector<uint8_t> all, bytes;
  for (const AviFrameChunk& chunk : contents.chunks) {
    if (chunk.stream != stream) continue;
    if (chunk.lost) {
      all.insert(all.end(), chunk.lostBytes, 0);
      continue;
    }
    ReadFrameBytes(source, chunk, bytes);
    all.insert(all.end(), bytes.begin(), bytes.end());
  }
  return all;
}

bool HaveGstreamer() { return HaveProgram("gst-launch-1.0"); }

// GStreamer's own demuxer, without our plugin: the video and sound bytes of
// the file, one stream into each output.
bool GstDemux(const std::string& avi, const std::string& video, const std::string& sound) {
  const std::string pipeline = "GST_PLUGIN_PATH= gst-launch-1.0 -q filesrc location=" + ShellWord(avi) +
                               " ! avidemux name=d d.video_0 ! queue ! filesink location=" + ShellWord(video) +
                               " d.audio_0 ! queue ! filesink location=" + ShellWord(sound) + " >/dev/null 2>&1";
  return Shell(pipeline).status == 0;
}

// Our plugin as built beside the tool, and the build's registry of the
// system's plugins to start a copy from; empty when either is missing, and
// in a sanitizer build, whose plugin GStreamer's programs cannot load.
std::filesystem::path BuiltPlugins() {
#if defined(__SANITIZE_ADDRESS__)
  return {};
#else
  const std::filesystem::path build = ToolProgram().parent_path().parent_path();
  const bool there = std::filesystem::exists(build / "gstreamer" / "plugins" / "libgstvavirave.so") &&
                     std::filesystem::exists(build / "tests" / "gst-registry-template.bin");
  return there ? build : std::filesystem::path();
#endif
}

// Through decodebin with our plugin, in a registry of the test's own: the
// decoded frames as RGB and the sound.
bool GstDecodeWithPlugin(const std::filesystem::path& build, const std::string& folder, const std::string& avi,
                         const std::string& video, const std::string& sound) {
  const std::string registry = folder + "/registry.bin";
  std::filesystem::copy_file(build / "tests" / "gst-registry-template.bin", registry,
                             std::filesystem::copy_options::overwrite_existing);
  const std::string pipeline =
      "GST_REGISTRY=" + ShellWord(registry) +
      " GST_PLUGIN_PATH=" + ShellWord((build / "gstreamer" / "plugins").string()) +
      " VAVIRAVE_WINDIR=" + ShellWord(folder + "/windows") +
      " timeout 120 gst-launch-1.0 -q filesrc location=" + ShellWord(avi) +
      " ! decodebin name=d d. ! queue ! video/x-raw ! videoconvert ! video/x-raw,format=RGB ! filesink location=" +
      ShellWord(video) + " d. ! queue ! audio/x-raw ! filesink location=" + ShellWord(sound) + " >/dev/null 2>&1";
  return Shell(pipeline).status == 0;
}

class RepairTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // An uncompressed clip with 16-bit mono PCM before every frame, encoded
    // by the tool, which keeps the sound.
    AviWriterSettings settings;
    settings.format.header.biWidth = kWidth;
    settings.format.header.biHeight = kHeight;
    settings.format.header.biBitCount = 24;
    settings.rate = 10;
    settings.otherStreams = {MonoPcmSound()};
    const std::vector<Bitmap> clip = TestClip(kWidth, kHeight, kFrames);
    {
      AviWriter writer(File("rgb.avi"), settings);
      for (size_t i = 0; i < clip.size(); ++i) {
        std::vector<uint8_t> samples(kSoundChunkBytes);
        for (size_t j = 0; j < samples.size(); ++j) samples[j] = static_cast<uint8_t>(i * 7 + j * 3 + 1);
        writer.WriteChunk(samples, StreamChunkId(1, 'w', 'b'), true);
        writer.WriteFrame(clip[i].pixels, StreamChunkId(0, 'd', 'b'), true);
      }
      writer.Finish();
    }
    ASSERT_EQ(RunWith({"encode", File("rgb.avi"), "-o", File("good.avi"), "--variant", "packed", "--quiet"}).status, 0);
    good_ = ReadFileBytes(File("good.avi"));

    // The same chunks in OpenDML parts of a few kilobytes each.
    const AviFile good = ReadAvi(File("good.avi"));
    AviWriterSettings parts;
    parts.format = good.contents.videoFormat;
    parts.fccHandler = kFourccZyuv;
    parts.rate = 10;
    parts.otherStreams = {good.contents.streams[1]};
    parts.riffLimit = 8192;
    parts.videoName = {'c', 'a', 'm', ' ', '1', 0};
    {
      AviWriter writer(File("odml.avi"), parts);
      const std::vector<uint8_t> samples = StreamBytes(good_, 1);
      for (size_t i = 0; i < kFrames; ++i) {
        writer.WriteChunk(std::span(samples).subspan(i * kSoundChunkBytes, kSoundChunkBytes),
                          StreamChunkId(1, 'w', 'b'), true);
        writer.WriteFrame(good.frames[i], StreamChunkId(0, 'u', 'v'), true);
      }
      writer.Finish();
    }
    openDml_ = ReadFileBytes(File("odml.avi"));
    ASSERT_GT(ReadAvi(File("odml.avi")).contents.riffCount, 2u);
  }

  // Where the header of chunk `n` of `stream` lies in the good file.
  size_t ChunkHeader(unsigned stream, size_t n) const {
    const MemorySource source(good_);
    const AviContents contents = ReadAviContents(source);
    for (const AviFrameChunk& chunk : contents.chunks) {
      if (chunk.stream == stream && n-- == 0) return chunk.offset - kChunkHeaderBytes;
    }
    ADD_FAILURE() << "no chunk " << n << " of stream " << stream;
    return 0;
  }
  size_t Idx1() const { return FindId(good_, kIdx1Id); }

  static size_t FindId(const std::vector<uint8_t>& b, uint32_t id) {
    for (size_t i = 0; i + 4 <= b.size(); ++i) {
      if (LoadLe32(b.data() + i) == id) return i;
    }
    return b.size();
  }

  // The checks of a repaired file, fixed.avi, against what the reader
  // recovered of `damaged`: no damage in it, frame for frame and sound byte
  // for byte what was recovered (a lost frame as an empty chunk), headers
  // that count it, and GStreamer's reading of it. Returns the lost frames.
  size_t ExpectRepairedWhole(const std::vector<uint8_t>& damaged, const AviFile& in) {
    const AviFile out = ReadAvi(File("fixed.avi"));
    EXPECT_TRUE(out.contents.problems.empty()) << DescribeProblem(out.contents.problems.front());
    const ToolRun info = RunWith({"info", File("fixed.avi")});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("damage   none"), std::string::npos) << info.out;

    // Frame for frame what the reader recovered, a lost one as an empty chunk.
    if (out.frames.size() != in.frames.size()) {
      ADD_FAILURE() << out.frames.size() << " frames written of " << in.frames.size();
      return 0;
    }
    const std::vector<std::vector<uint8_t>> goodFrames = ReadAvi(File("good.avi")).frames;
    size_t lost = 0;
    std::vector<uint8_t> videoBytes;
    for (size_t i = 0; i < in.frames.size(); ++i) {
      if (in.contents.frames[i].lost) {
        ++lost;
        EXPECT_TRUE(out.frames[i].empty()) << "frame " << i;
      } else {
        EXPECT_EQ(out.frames[i], in.frames[i]) << "frame " << i;
        // The reader's recovery keeps every intact frame in its place.
        EXPECT_TRUE(i < goodFrames.size() && in.frames[i] == goodFrames[i]) << "frame " << i;
      }
      videoBytes.insert(videoBytes.end(), out.frames[i].begin(), out.frames[i].end());
    }
    const std::vector<uint8_t> fixedBytes = ReadFileBytes(File("fixed.avi"));
    const std::vector<uint8_t> sound = StreamBytes(fixedBytes, 1);
    EXPECT_EQ(sound, StreamBytes(damaged, 1));
    EXPECT_EQ(out.contents.streams[0].name, in.contents.streams[0].name);
    // The headers count what the file holds.
    EXPECT_EQ(out.contents.streams[0].header.length, out.frames.size());
    EXPECT_EQ(out.contents.mainHeader.totalFrames, out.frames.size());
    EXPECT_EQ(out.contents.streams[1].header.length, sound.size() / 2);

    if (!HaveGstreamer()) return lost;
    EXPECT_TRUE(GstDemux(File("fixed.avi"), File("video.raw"), File("sound.raw")));
    EXPECT_EQ(ReadFileBytes(File("video.raw")), videoBytes);
    EXPECT_EQ(ReadFileBytes(File("sound.raw")), sound);
    // With our plugin every frame plays, a dropped one as the frame before.
    const std::filesystem::path build = BuiltPlugins();
    if (build.empty()) return lost;
    EXPECT_TRUE(GstDecodeWithPlugin(build, File(""), File("fixed.avi"), File("decoded.rgb"), File("played.raw")));
    EXPECT_EQ(ReadFileBytes(File("decoded.rgb")).size(), out.frames.size() * kWidth * kHeight * 3);
    EXPECT_EQ(ReadFileBytes(File("played.raw")), sound);
    return lost;
  }

  std::vector<uint8_t> good_;
  std::vector<uint8_t> openDml_;
};

TEST_F(RepairTest, EveryRecoveredChunkIsCopiedAndTheOutputReadsWithoutDamage) {
  struct Case {
    const char* name;
    const std::vector<uint8_t>* base;
    std::function<void(std::vector<uint8_t>&)> damage;
    int status;
    size_t lostFrames;  // written as dropped frames
    size_t lostSound;   // chunks written as silence
    std::string said;   // in the line
  };
  const size_t frame3 = ChunkHeader(0, 3);
  const size_t sound5 = ChunkHeader(1, 5);
  const size_t frame7 = ChunkHeader(0, 7);
  const size_t idx1 = Idx1();
  const auto withoutIndex = [&](std::vector<uint8_t>& b) { StoreLe32(b.data() + idx1, kJunkId); };
  const Case cases[] = {
      {"intact", &good_, [](auto&) {}, 0, 0, 0, "10 frames, 10 chunks of sound and other streams from "},
      {"frame header zeroed", &good_, [&](auto& b) { std::fill_n(b.begin() + frame3, 8, 0); }, 1, 1, 0,
       "lacks 1 frame lost to damage (written as a dropped frame)"},
      {"sound header zeroed", &good_, [&](auto& b) { std::fill_n(b.begin() + sound5, 8, 0); }, 1, 0, 1,
       "lacks 1 chunk of sound lost to damage (written as 1000 bytes of silence)"},
      {"frame id destroyed, idx1", &good_, [&](auto& b) { StoreLe32(b.data() + frame3, 0x01020304); }, 0, 0, 0,
       "(found offset " + std::to_string(frame3) + ": unreadable chunk id inside 'movi'"},
      {"idx1 offsets overwritten", &good_,
       [&](auto& b) {
         for (size_t at = idx1 + 8; at + 16 <= b.size(); at += 16) StoreLe32(b.data() + at + 8, 0xABABABAB);
       },
       0, 0, 0, "(found offset "},
      {"frame size huge, no index", &good_,
       [&](auto& b) {
         StoreLe32(b.data() + frame3 + 4, 0x7FFFFFFF);
         withoutIndex(b);
       },
       0, 0, 0, "runs past the end of its list"},
      {"cut inside frame 7", &good_, [&](auto& b) { b.resize(frame7 + 100); }, 1, 0, 0,
       "lacks the last 3 of the 10 frames the headers announce"},
      {"OpenDML, the last part cut", &openDml_, [&](auto& b) { b.resize(b.size() * 9 / 10); }, 1, 0, 0,
       " frames the headers announce"},
      {"OpenDML, intact", &openDml_, [](auto&) {}, 0, 0, 0, "10 frames, 10 chunks of sound and other streams from "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> damaged = *c.base;
    c.damage(damaged);
    WriteFileAtomically(File("damaged.avi"), damaged);
    const AviFile in = ReadAvi(File("damaged.avi"));

    const ToolRun dry = RunWith({"repair", File("damaged.avi"), "-o", File("dry.avi"), "--dry-run"});
    EXPECT_EQ(dry.status, c.status) << dry.err;
    EXPECT_EQ(Lines(dry.out + dry.err), 1u) << dry.out << dry.err;
    EXPECT_NE((dry.out + dry.err).find("would write " + File("dry.avi")), std::string::npos) << dry.out << dry.err;
    EXPECT_FALSE(std::filesystem::exists(File("dry.avi")));

    const ToolRun run = RunWith({"repair", File("damaged.avi"), "-o", File("fixed.avi"), "--force"});
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string line = c.status == 0 ? run.out : run.err;
    EXPECT_EQ(Lines(run.out + run.err), 1u) << run.out << run.err;
    EXPECT_NE(line.find(c.said), std::string::npos) << line;

    EXPECT_EQ(ExpectRepairedWhole(damaged, in), c.lostFrames);
    const size_t silenced =
        static_cast<size_t>(std::count_if(in.contents.chunks.begin(), in.contents.chunks.end(),
                                          [](const AviFrameChunk& k) { return k.lost && k.stream == 1; }));
    EXPECT_EQ(silenced, c.lostSound);
  }
}

// Every row of the header damage table, in an AVI 1.0 file or an OpenDML
// one: the output of what the reader recovers shows no damage and holds it
// all, in place, as GStreamer reads it.
TEST_F(RepairTest, EveryHeaderDamageIsRepairedToAWholeFile) {
  for (const HeaderDamage& row : HeaderDamages()) {
    SCOPED_TRACE(row.name);
    std::vector<uint8_t> damaged = row.openDml ? openDml_ : good_;
    row.edit(damaged);
    WriteFileAtomically(File("damaged.avi"), damaged);
    const AviFile in = ReadAvi(File("damaged.avi"));
    const ToolRun run = RunWith({"repair", File("damaged.avi"), "-o", File("fixed.avi"), "--force"});
    ASSERT_LE(run.status, 1) << run.err;
    EXPECT_EQ(Lines(run.out + run.err), 1u) << run.out << run.err;
    ExpectRepairedWhole(damaged, in);
  }
}

// Frame chunks the headers do not count (no index, a stream header of 7
// frames): left out as the reader leaves them out, which repair calls a loss,
// or with --keep-unlisted taken whole.
TEST_F(RepairTest, UnlistedFramesAreALossUnlessTaken) {
  std::vector<uint8_t> file = good_;
  StoreLe32(file.data() + Idx1(), kJunkId);
  const size_t strh = FindId(file, kStrhId);
  StoreLe32(file.data() + strh + kChunkHeaderBytes + 32, 7);  // dwLength
  WriteFileAtomically(File("short-count.avi"), file);
  const ToolRun left = RunWith({"repair", File("short-count.avi"), "-o", File("left.avi")});
  EXPECT_EQ(left.status, 1);
  EXPECT_NE(left.err.find("lacks 3 frame chunks that no index lists (--keep-unlisted takes them)"), std::string::npos)
      << left.err;
  EXPECT_EQ(ReadAvi(File("left.avi")).frames.size(), 7u);
  const ToolRun taken = RunWith({"repair", File("short-count.avi"), "-o", File("taken.avi"), "--keep-unlisted"});
  EXPECT_EQ(taken.status, 0) << taken.err;
  EXPECT_EQ(ReadAvi(File("taken.avi")).frames, ReadAvi(File("good.avi")).frames);
  EXPECT_EQ(RunWith({"info", File("taken.avi")}).status, 0);
}

// A file cut before its first frame: repair refuses it with the reason
// and writes nothing, as the page's save does.
TEST_F(RepairTest, AFileWithNoFrameRecoveredIsRefused) {
  std::vector<uint8_t> cut = good_;
  cut.resize(ChunkHeader(0, 0));
  WriteFileAtomically(File("no-frames.avi"), cut);
  const ToolRun run = RunWith({"repair", File("no-frames.avi"), "-o", File("fixed.avi")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(File("no-frames.avi") + ": no frame recovered; "), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(File("fixed.avi")));
}

// Several inputs into a folder: each file its line (the report, or the
// error), a summary, exit status 1, and every good file's output whole.
TEST_F(RepairTest, ABatchGoesOnPastBadFilesAndSumsUp) {
  std::filesystem::create_directory(File("in"));
  std::vector<uint8_t> cut = good_;
  cut.resize(ChunkHeader(0, 7) + 100);
  WriteFileAtomically(File("in/a.avi"), good_);
  WriteFileAtomically(File("in/b-cut.avi"), cut);
  WriteFileAtomically(File("in/c.avi"), std::vector<uint8_t>(100, 'x'));
  WriteFileAtomically(File("in/d.avi"), good_);
  const std::vector<std::string> names = {"a.avi", "b-cut.avi", "c.avi", "d.avi"};
  std::vector<std::string> args = {"repair"};
  for (const std::string& name : names) args.push_back(File("in/" + name));
  args.insert(args.end(), {"-o", File("fixed/")});

  const ToolRun run = RunWith(args);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Lines(run.out), 2u) << run.out;
  EXPECT_EQ(Lines(run.err), 3u) << run.err;
  for (const std::string name : {"a.avi", "d.avi"}) {
    EXPECT_NE(run.out.find(File("fixed/") + name + ": 10 frames"), std::string::npos) << run.out;
    EXPECT_EQ(ReadAvi(File("fixed/" + name)).frames, ReadAvi(File("good.avi")).frames) << name;
  }
  EXPECT_NE(run.err.find("vavirave: " + File("in/b-cut.avi") + ": "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("vavirave: " + File("in/c.avi") + ": "), std::string::npos) << run.err;
  EXPECT_NE(
      run.err.find("vavirave: 2 of 4 files with errors: " + File("in/b-cut.avi") + ", " + File("in/c.avi") + "\n"),
      std::string::npos)
      << run.err;
  // The cut file's output holds what was recovered; the non-AVI file has none.
  EXPECT_EQ(ReadAvi(File("fixed/b-cut.avi")).frames.size(), 7u);
  EXPECT_FALSE(std::filesystem::exists(File("fixed/c.avi")));

  // %n names each output; all good: a summary on stdout and status 0.
  const ToolRun named = RunWith({"repair", File("in/a.avi"), File("in/d.avi"), "-o", File("fixed/%n-ok.avi")});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(Lines(named.out), 3u) << named.out;
  EXPECT_NE(named.out.find("2 files done\n"), std::string::npos) << named.out;
  EXPECT_TRUE(std::filesystem::exists(File("fixed/a-ok.avi")));
  EXPECT_TRUE(std::filesystem::exists(File("fixed/d-ok.avi")));

  // Bad usage stops before any file: one output for several inputs, two
  // inputs for one output.
  const ToolRun oneName = RunWith({"repair", File("in/a.avi"), File("in/d.avi"), "-o", File("one.avi")});
  EXPECT_EQ(oneName.status, 2);
  std::filesystem::create_directory(File("other"));
  WriteFileAtomically(File("other/a.avi"), good_);
  const ToolRun clash = RunWith({"repair", File("in/a.avi"), File("other/a.avi"), "-o", File("clash/")});
  EXPECT_EQ(clash.status, 2);
  EXPECT_NE(clash.err.find("would both write"), std::string::npos) << clash.err;
  EXPECT_FALSE(std::filesystem::exists(File("clash/a.avi")));
}

}  // namespace
