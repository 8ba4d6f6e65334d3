// The tool in real shell pipelines, with programs we did not write on the
// other end: vpx-tools read our Y4M, and we read what GStreamer's y4menc writes.
// Also the default worker count under taskset.
#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <fstream>

#include "media/common/counted.h"
#include "media/image/rgb24.h"
#include "media/video/raw_frames.h"
#include "media/video/y4m_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_program.h"
#include "tests/tools/tool_test.h"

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

  test_support::TempFolder folder_;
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
  const ShellRun round = Tool("decode -q --chroma 444 " + Word("clip.avi") + " -o - | " +
                              ShellWord(ToolProgram().string()) + " encode - -o " + Word("again.avi") + " 2>&1");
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

// A reader that stops early: the run ends at once with the reason (not
// silently by SIGPIPE), and leaves nothing in its folder.
TEST_F(PipesTest, AReaderThatStopsEarlyEndsTheRunWithTheReason) {
  // One picture and 2,000 dropped frames, each the picture again: 18 MB of
  // stream, far past what a pipe holds.
  const AviFile clip = ReadAvi(File("clip.avi"));
  std::vector<std::vector<uint8_t>> chunks(2000);
  chunks[0] = clip.frames.at(0);
  WriteAvi(File("long.avi"), clip.contents.videoFormat, chunks);
  std::filesystem::create_directory(File("work"));
  const std::vector<std::string> before = folder_.Names();
  const ShellRun run = Shell("cd " + Word("work") + " && { VAVIRAVE_WINDIR=" + Word("windows") + " " +
                             ShellWord(ToolProgram().string()) + " decode -q " + Word("long.avi") + " -o - 2>" +
                             Word("errors") + "; echo $? >" + Word("status") + "; } | head -c 100 >/dev/null");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Bytes("status"), "1\n");
  EXPECT_EQ(Bytes("errors"), "vavirave: standard output: cannot write (the reading end closed?)\n");
  std::vector<std::string> after = folder_.Names();
  std::erase(after, "errors");
  std::erase(after, "status");
  EXPECT_EQ(after, before);
  EXPECT_TRUE(std::filesystem::is_empty(File("work")));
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

// The planes of our Y4M stream without the header and the frame lines.
std::string Y4mPlanes(const std::string& y4m, size_t frame_bytes) {
  std::string planes;
  for (size_t at = y4m.find('\n') + 1; at < y4m.size();) {
    const size_t line = y4m.find('\n', at) + 1;
    planes += y4m.substr(line, frame_bytes);
    at = line + frame_bytes;
  }
  return planes;
}

uint32_t LittleEndianAt(const std::string& bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width && at + i < bytes.size(); ++i)
    value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return value;
}

// Another reader of our stream, from a file and from a pipe: VP9 in its
// lossless mode takes the planes exactly, so what vpxdec gives back must be
// our planes byte for byte, at the size and rate the header gave.
TEST_F(PipesTest, VpxToolsReadOurY4mStreamExactly) {
  if (!HaveProgram("vpxenc") || !HaveProgram("vpxdec")) GTEST_SKIP() << "no vpxenc and vpxdec (vpx-tools)";
  const std::string vpxenc = "vpxenc --codec=vp9 --lossless=1 --passes=1 --ivf";
  for (const char* chroma : {"444", "420"}) {
    const std::string y4m = std::string("ours-") + chroma + ".y4m";
    ASSERT_EQ(Tool("decode -q " + Word("clip.avi") + " --chroma " + chroma + " -o " + Word(y4m)).status, 0);
    const bool full_colour = std::string(chroma) == "444";
    // 4:4:4 needs VP9's profile 1.
    const std::string encoder = vpxenc + (full_colour ? " --profile=1" : "");
    const std::string expected = Y4mPlanes(Bytes(y4m), full_colour ? 3 * 64 * 48 : 64 * 48 * 3 / 2);
    for (const bool piped : {false, true}) {
      const std::string ivf = y4m + (piped ? ".piped.ivf" : ".ivf");
      const std::string planes = ivf + ".yuv";
      const std::string command = piped ? ShellWord(ToolProgram().string()) + " decode -q " + Word("clip.avi") +
                                              " --chroma " + chroma + " -o - | " + encoder + " -o " + Word(ivf) +
                                              " - 2>&1"
                                        : encoder + " -o " + Word(ivf) + " " + Word(y4m) + " 2>&1";
      const ShellRun encoded = Shell("VAVIRAVE_WINDIR=" + Word("windows") + " " + command);
      ASSERT_EQ(encoded.status, 0) << chroma << (piped ? " piped: " : ": ") << encoded.out;
      const ShellRun decoded = Shell("vpxdec --rawvideo -o " + Word(planes) + " " + Word(ivf) + " 2>&1");
      ASSERT_EQ(decoded.status, 0) << decoded.out;
      EXPECT_TRUE(Bytes(planes) == expected) << chroma << (piped ? " piped" : " from the file");
      // The IVF header carries the size and the time base vpxenc took from ours.
      const std::string header = Bytes(ivf);
      EXPECT_EQ(LittleEndianAt(header, 12, 2), 64u);
      EXPECT_EQ(LittleEndianAt(header, 14, 2), 48u);
      EXPECT_EQ(LittleEndianAt(header, 16, 4), 15u) << "rate";
      EXPECT_EQ(LittleEndianAt(header, 20, 4), 1u) << "scale";
      EXPECT_EQ(LittleEndianAt(header, 24, 4), 4u) << "frames";
    }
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
    const ShellRun made =
        Shell("gst-launch-1.0 -q videotestsrc num-buffers=3 pattern=smpte ! " + caps +
              " ! tee name=t t. ! queue ! y4menc ! filesink location=" + Word("gst.y4m") +
              " t. ! queue ! videoconvert ! video/x-raw,format=RGB ! filesink location=" + Word("gst.rgb") + " 2>&1");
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
  const ShellRun encode = Tool("decode -q " + Word("clip.avi") +
                               " -o - | vpxenc --codec=vp9 --passes=1 --lossless=1 "
                               "--good --cpu-used=8 -q -o " +
                               Word("clip.webm") + " - 2>&1");
  ASSERT_EQ(encode.status, 0) << encode.out;
  const ShellRun play = Shell("gst-launch-1.0 -q filesrc location=" + Word("clip.webm") +
                              " ! matroskademux ! vp9dec ! videoconvert ! video/x-raw,format=RGB,width=64,height=48 "
                              "! filesink location=" +
                              Word("back.rgb") + " 2>&1");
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
