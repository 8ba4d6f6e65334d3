// The tool in real shell pipelines, with programs we did not write on the
// other end: GStreamer reads our Y4M, and we read what its y4menc writes.
// Also the default worker count under taskset.
#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <fstream>

#include "common/counted.h"
#include "image/rgb24.h"
#include "video/raw_frames.h"
#include "temp_folder.h"
#include "tool_program.h"
#include "tool_test.h"
#include "video/y4m_reader.h"

namespace {

class PipesTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(ToolProgram())) GTEST_SKIP() << ToolProgram() << " is not built";
    std::filesystem::create_directory(folder_.File("windows"));
    WriteRgbAvi(folder_.File("rgb.avi"), TestClip(64, 48, 4), 15);
    ASSERT_EQ(Tool("encode -q " + Word("rgb.avi") + " -o " + Word("clip.avi")).status, 0);
  }
  std::string File(const std::string& name) const { return folder_.File(name); }
  std::string Word(const std::string& name) const { return ShellWord(File(name)); }
  // The tool with a Windows directory of this test's own; `rest` may pipe on.
  ShellRun Tool(const std::string& rest) const {
    return Shell("VAVIRAVE_WINDIR=" + Word("windows") + " " + ShellWord(ToolProgram().string()) + " " + rest);
  }
  std::string Bytes(const std::string& name) const { return ReadText(File(name)); }

  TempFolder folder_;
};

// Byte by byte differences: the largest and the mean.
struct Difference {
  int largest = 0;
  double mean = 0;
};

Difference Compare(const std::string& a, const std::string& b) {
  Difference d;
  if (a.size() != b.size() || a.empty()) return {256, 256};
  uint64_t sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const int step = std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]));
    d.largest = std::max(d.largest, step);
    sum += static_cast<uint64_t>(step);
  }
  d.mean = static_cast<double>(sum) / static_cast<double>(a.size());
  return d;
}

TEST_F(PipesTest, DecodeToAPipeIsTheFileAndEncodeFromAPipeTakesItBack) {
  ASSERT_EQ(Tool("decode -q " + Word("clip.avi") + " -o " + Word("clip.y4m")).status, 0);
  ASSERT_EQ(Tool("decode -q " + Word("clip.avi") + " -o - | cat > " + Word("piped.y4m")).status, 0);
  EXPECT_EQ(Bytes("piped.y4m"), Bytes("clip.y4m"));
  ASSERT_EQ(Tool("decode -q " + Word("clip.avi") + " --format rgb24 -o - > " + Word("piped.rgb")).status, 0);
  ASSERT_EQ(Tool("decode -q " + Word("clip.avi") + " -o " + Word("clip.rgb")).status, 0);
  EXPECT_EQ(Bytes("piped.rgb"), Bytes("clip.rgb"));
  EXPECT_EQ(Bytes("clip.rgb").size(), 4u * 64 * 48 * 3);

  // decode -o - | encode -: the frames, size and rate come through, and the
  // pictures stay close (each pass through the driver loses a little; 4:4:4
  // keeps the colour exact).
  const ShellRun round = Tool("decode -q --chroma 444 " + Word("clip.avi") + " -o - | " + ShellWord(ToolProgram().string()) +
                              " encode - -o " + Word("again.avi") + " 2>&1");
  ASSERT_EQ(round.status, 0) << round.out;
  EXPECT_EQ(round.out, File("again.avi") + ": 4 frames of 64x48, compressed, 6.12 bits per pixel\n");
  const AviFile again = ReadAvi(File("again.avi"));
  EXPECT_EQ(again.contents.streams[0].header.rate, 15u);
  ASSERT_EQ(Tool("decode -q " + Word("again.avi") + " -o " + Word("again.rgb")).status, 0);
  const Difference d = Compare(Bytes("again.rgb"), Bytes("clip.rgb"));
  EXPECT_LT(d.mean, 6.0);

  // The report of a decode to standard output goes to stderr.
  const ShellRun report = Tool("decode " + Word("clip.avi") + " -o - 2>&1 >/dev/null");
  EXPECT_EQ(report.out, "standard output: 4 frames of 64x48 from a compressed stream, 24-bit\n");
  // A pipe that closes early ends the writer without a hang.
  EXPECT_EQ(Tool("decode -q " + Word("clip.avi") + " -o - | head -c 10").out, "YUV4MPEG2 ");
}

// A Y4M file as our reader reads it: rgb24 frames one after the other.
std::string Y4mFileAsRgb(const std::string& path, size_t& frames) {
  std::ifstream in(path, std::ios::binary);
  Y4mReader reader(in, path);
  std::string rgb;
  Bitmap picture;
  std::vector<uint8_t> frame;
  while (reader.Next(picture)) {
    RgbToRawFrame(picture, RawOrder::Rgb, frame);
    rgb.append(frame.begin(), frame.end());
  }
  frames = reader.FramesRead();
  return rgb;
}

bool HaveGstElement(const std::string& element) {
  return HaveProgram("gst-launch-1.0") &&
         Shell("gst-inspect-1.0 " + ShellWord(element) + " >/dev/null 2>&1").status == 0;
}

// GStreamer's own reading of our stream: the planes exactly, the caps from
// the header, and the colours through its converter within its rounding.
TEST_F(PipesTest, GstreamerReadsOurY4mStream) {
  ASSERT_EQ(Tool("decode -q " + Word("clip.avi") + " -o " + Word("clip.rgb")).status, 0);
  for (const char* chroma : {"444", "420"}) {
    const std::string y4m = std::string("ours-") + chroma + ".y4m";
    ASSERT_EQ(Tool("decode -q " + Word("clip.avi") + " --chroma " + chroma + " -o " + Word(y4m)).status, 0);
    if (!HaveGstElement("y4mdec")) {
      // Without GStreamer's reader, our own reads the stream back.
      size_t frames = 0;
      const std::string rgb = Y4mFileAsRgb(File(y4m), frames);
      EXPECT_EQ(frames, 4u);
      EXPECT_LE(Compare(rgb, Bytes("clip.rgb")).mean, std::string(chroma) == "444" ? 1.5 : 6.0) << chroma;
      continue;
    }
    const std::string format = std::string(chroma) == "444" ? "Y444" : "I420";
    const ShellRun planes = Shell("gst-launch-1.0 -v filesrc location=" + Word(y4m) +
                                  " ! y4mdec ! video/x-raw,format=" + format + " ! filesink location=" +
                                  Word("gst-planes") + " 2>&1");
    ASSERT_EQ(planes.status, 0) << planes.out;
    EXPECT_NE(planes.out.find("width=(int)64, height=(int)48"), std::string::npos) << planes.out;
    EXPECT_NE(planes.out.find("pixel-aspect-ratio=(fraction)1/1"), std::string::npos) << planes.out;
    EXPECT_NE(planes.out.find("framerate=(fraction)15/1"), std::string::npos) << planes.out;
    // Our file without its header and frame lines is what GStreamer read.
    std::string ours = Bytes(y4m);
    ours.erase(0, ours.find('\n') + 1);
    std::string stripped;
    for (size_t at = 0; at < ours.size();) {
      const size_t line = ours.find('\n', at) + 1;
      const size_t bytes = std::string(chroma) == "444" ? 3 * 64 * 48 : 64 * 48 * 3 / 2;
      stripped += ours.substr(line, bytes);
      at = line + bytes;
    }
    EXPECT_EQ(Bytes("gst-planes"), stripped) << chroma;

    const ShellRun rgb = Shell("gst-launch-1.0 -q filesrc location=" + Word(y4m) +
                               " ! y4mdec ! videoconvert ! video/x-raw,format=RGB ! filesink location=" +
                               Word("gst.rgb") + " 2>&1");
    ASSERT_EQ(rgb.status, 0) << rgb.out;
    // GStreamer's 8-bit converter is itself a few steps off the exact matrix;
    // a matrix or range that differed from its would be tens of steps off.
    const Difference d = Compare(Bytes("gst.rgb"), Bytes("clip.rgb"));
    EXPECT_LE(d.mean, std::string(chroma) == "444" ? 3.5 : 7.0) << chroma;
  }
}

// What GStreamer's y4menc writes, read by us: against GStreamer's own RGB
// of the same pictures, and encoded with its rate.
TEST_F(PipesTest, WeReadWhatGstreamersY4mencWrites) {
  if (!HaveGstElement("y4menc") || !HaveGstElement("videotestsrc")) GTEST_SKIP() << "no GStreamer y4menc";
  for (const char* format : {"I420", "Y42B", "Y444"}) {
    // A width GStreamer stores without row padding (its y4menc writes padded
    // rows as they are, which no reader expects).
    const std::string caps = std::string("video/x-raw,format=") + format + ",width=320,height=240,framerate=30000/1001";
    const ShellRun made = Shell("gst-launch-1.0 -q videotestsrc num-buffers=3 pattern=smpte ! " + caps +
                                " ! tee name=t t. ! queue ! y4menc ! filesink location=" + Word("gst.y4m") +
                                " t. ! queue ! videoconvert ! video/x-raw,format=RGB ! filesink location=" +
                                Word("gst.rgb") + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.out;
    size_t frames = 0;
    const std::string ours = Y4mFileAsRgb(File("gst.y4m"), frames);
    EXPECT_EQ(frames, 3u) << format;
    const Difference d = Compare(ours, Bytes("gst.rgb"));
    // GStreamer's converter is a step or two off the exact matrix, and
    // interpolates chroma where we repeat it: far apart only at the edges.
    EXPECT_LE(d.mean, 3.0) << format;

    const ShellRun encoded = Tool("encode -q " + Word("gst.y4m") + " -f -o " + Word("gst.avi") + " 2>&1");
    ASSERT_EQ(encoded.status, 0) << encoded.out;
    const AviFile avi = ReadAvi(File("gst.avi"));
    EXPECT_EQ(avi.frames.size(), 3u) << format;
    EXPECT_EQ(avi.contents.streams[0].header.rate, 30000u) << format;
    EXPECT_EQ(avi.contents.streams[0].header.scale, 1001u) << format;
    EXPECT_EQ(avi.contents.videoFormat.header.biWidth, 320) << format;
  }
}

// Our default Y4M straight into an encoder we did not write: vpxenc takes
// the 4:2:0 stream from a pipe (its default VP9 profile refuses 4:4:4), and
// GStreamer plays what it made back, every frame, close to our own colours.
TEST_F(PipesTest, VpxencEncodesOurDefaultY4mFromAPipeAndGstreamerPlaysIt) {
  if (!HaveProgram("vpxenc")) GTEST_SKIP() << "no vpxenc (vpx-tools)";
  if (!HaveGstElement("matroskademux") || !HaveGstElement("vp9dec")) GTEST_SKIP() << "no matroskademux or vp9dec";
  ASSERT_EQ(Tool("decode -q " + Word("clip.avi") + " -o " + Word("clip.rgb")).status, 0);
  // One pass: a pipe cannot be read twice. Lossless, so that only the
  // sampling and the colour conversions stand between the pictures.
  const ShellRun encode = Tool("decode -q " + Word("clip.avi") + " -o - | vpxenc --codec=vp9 --passes=1 --lossless=1 "
                               "--good --cpu-used=8 -q -o " + Word("clip.webm") + " - 2>&1");
  ASSERT_EQ(encode.status, 0) << encode.out;
  const ShellRun play = Shell("gst-launch-1.0 -q filesrc location=" + Word("clip.webm") +
                              " ! matroskademux ! vp9dec ! videoconvert ! video/x-raw,format=RGB,width=64,height=48 "
                              "! filesink location=" + Word("back.rgb") + " 2>&1");
  ASSERT_EQ(play.status, 0) << play.out;
  const Difference d = Compare(Bytes("back.rgb"), Bytes("clip.rgb"));
  EXPECT_EQ(Bytes("back.rgb").size(), 4u * 64 * 48 * 3);
  EXPECT_LE(d.mean, 8.0);
}

// The first `count` processors of this process's mask, for taskset -c.
std::string FirstProcessors(int count) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) < count) return "";
  std::string list;
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
    if (!CPU_ISSET(cpu, &set)) continue;
    list += (taken++ == 0 ? "" : ",") + std::to_string(cpu);
  }
  return list;
}

TEST_F(PipesTest, TheDemoUsesTheProcessorsTasksetAllows) {
  if (!HaveProgram("taskset")) GTEST_SKIP() << "no taskset";
  for (const int count : {1, 2}) {
    const std::string processors = FirstProcessors(count);
    if (processors.empty()) continue;
    const ShellRun demo = Shell("VAVIRAVE_WINDIR=" + Word("windows") + " taskset -c " + processors + " " +
                                ShellWord(ToolProgram().string()) + " demo --speed-frames 0 -o " + Word("demo"));
    ASSERT_EQ(demo.status, 0) << demo.out;
    const std::string said = "through each variant and back with " + Counted(count, "thread");
    EXPECT_NE(demo.out.find(said), std::string::npos) << demo.out;
  }
}

}  // namespace
