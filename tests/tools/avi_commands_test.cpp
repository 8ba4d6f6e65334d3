// encode, decode and info end to end: files through the tool, every frame
// through the driver, compared with the codec core's own frames.
#include <gtest/gtest.h>

#include "media/common/little_endian.h"
#include "media/image/bmp_file.h"
#include "media/image/png_file.h"
#include "media/image/rgb24.h"
#include "session/variant_names.h"
#include "tests/tools/core_reference.h"
#include "tests/tools/test_bitmaps.h"
#include "tests/tools/tool_test.h"

namespace {

using enum FormatVariant;

// Drives the tool's commands on files in a test folder and judges the exit status, the error text
// and the files left behind. The fixture writes a generated clip before each test; Encode turns it
// into one variant and reads the result back, and the tests go on from there to decode, damage or
// try to overwrite such files. Expected pictures come from CoreEncode and CoreDecode, called
// directly on the same pixels or frame bytes, while the thread test compares runs of the tool with
// each other.
constexpr uint16_t kWidth = 66;  // two columns past the last group
constexpr uint16_t kHeight = 20;
// The encoded width: the 2 columns of the 66 that fill no whole group are dropped. CoreEncode is
// given the full 66-column picture, but decoding and the format header go by 64.
constexpr uint16_t kStoredWidth = 64;
constexpr uint32_t kFrames = 7;

class AviCommandsTest : public ToolTest {
 protected:
  // clip_ is filled when the fixture is constructed, so it is ready here. GoogleTest makes a new
  // fixture for every test, so each one starts with its own clip.avi and may replace or damage
  // files freely.
  void SetUp() override {
    ToolTest::SetUp();
    WriteRgbAvi(File("clip.avi"), clip_);
  }

  // The clip encoded by the tool.
  AviFile Encode(FormatVariant variant, const std::string& name, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {
        "encode", File("clip.avi"), "-o", File(name), "--variant", std::string(VariantName(variant)), "--quiet"};
    // Extra options go last, after --quiet. The status check below has to be an EXPECT, since
    // ASSERT macros only work in functions returning void; after a failed run the code therefore
    // still goes on to ReadAvi.
    args.insert(args.end(), more.begin(), more.end());
    const ToolRun run = RunWith(args);
    EXPECT_EQ(run.status, 0) << CommandText(args) << run.err;
    return ReadAvi(File(name));
  }

  const std::vector<Bitmap> clip_ = TestClip(kWidth, kHeight, kFrames);
};

// The two directions are checked apart. Encoded frames are held against CoreEncode of the clip,
// and decoded frames against CoreDecode of the frames actually in the file, so an encoding error
// does not also show up as a decoding one.
TEST_F(AviCommandsTest, EachVariantRoundTripsThroughTheToolAsTheCoreCodesIt) {
  for (FormatVariant variant : kAllVariants) {
    const std::string name(VariantName(variant));
    const AviFile encoded = Encode(variant, name + ".avi");
    // The message may index problems[0] because GoogleTest evaluates the streamed part only when
    // the assertion fails, which is when the list has an entry.
    ASSERT_TRUE(encoded.contents.problems.empty()) << name << ": " << DescribeProblem(encoded.contents.problems[0]);
    const BitmapInfoHeader& format = encoded.contents.videoFormat.header;
    EXPECT_EQ(format.biCompression, kFourccZyuv) << name;
    EXPECT_EQ(format.biBitCount, BitCountOfVariant(variant)) << name;
    EXPECT_EQ(format.biWidth, kStoredWidth) << name;
    EXPECT_EQ(format.biHeight, kHeight) << name;
    EXPECT_EQ(encoded.contents.streams[0].header.fccHandler, kFourccZyuv) << name;
    // An AVI input hands its own rate on to the output. Pictures, which have none, get 25 unless
    // --fps is given, as a later test shows.
    EXPECT_EQ(encoded.contents.streams[0].header.rate, 15u) << name;
    EXPECT_EQ(encoded.contents.index, AviIndexKind::Idx1FromMovi) << name;
    ASSERT_EQ(encoded.frames.size(), kFrames) << name;
    for (size_t i = 0; i < kFrames; ++i) {
      EXPECT_EQ(encoded.frames[i], CoreEncode(clip_[i], variant)) << name << " frame " << i;
      EXPECT_EQ(encoded.contents.frames[i].chunkId, StreamChunkId(0, 'u', 'v')) << name << " frame " << i;
      EXPECT_TRUE(encoded.contents.frames[i].keyframe) << name << " frame " << i;
    }

    for (const char* depth : {"24", "16"}) {
      const std::vector<std::string> args = {
          "decode", File(name + ".avi"), "-o", File(name + depth + ".avi"), "--depth", depth, "--quiet"};
      const ToolRun run = RunWith(args);
      ASSERT_EQ(run.status, 0) << CommandText(args) << run.err;
      const AviFile decoded = ReadAvi(File(name + depth + ".avi"));
      EXPECT_TRUE(decoded.contents.problems.empty()) << name;
      EXPECT_EQ(decoded.contents.videoFormat.header.biCompression, kBiRgb) << name;
      EXPECT_EQ(decoded.contents.videoFormat.header.biBitCount, std::stoi(depth)) << name;
      ASSERT_EQ(decoded.frames.size(), kFrames) << name;
      for (size_t i = 0; i < kFrames; ++i) {
        const Bitmap core = CoreDecode(encoded.frames[i], variant, kStoredWidth, kHeight);
        // The core decodes to 16-bit pixels, so the 16-bit file must match them byte for byte, and
        // the 24-bit file must match them after ToRgb24 has widened them.
        EXPECT_EQ(decoded.frames[i], std::string(depth) == "16" ? core.pixels : ToRgb24(core).pixels)
            << name << " " << depth << "-bit frame " << i;
      }
    }
  }
}

// 37 frames leave a rest of 1 when shared among 4 threads and among 9, so the work never divides
// evenly there. Output must depend neither on that nor on which thread finishes first.
TEST_F(AviCommandsTest, AnyNumberOfThreadsWritesTheSameBytes) {
  WriteRgbAvi(File("long.avi"), TestClip(40, 12, 37));
  for (FormatVariant variant : kAllVariants) {
    const std::string name(VariantName(variant));
    std::vector<uint8_t> first;
    // The single thread has to stay first in this list: its encoded file fills `first`, and its
    // decoded file, ending in 1-rgb.avi, is read as the reference by the later counts. In that
    // first pass both comparisons are of a file with itself.
    for (const char* threads : {"1", "4", "9"}) {
      const std::string encoded = File(name + threads + ".avi");
      const std::string decoded = File(name + threads + "-rgb.avi");
      ASSERT_EQ(RunWith({"encode", File("long.avi"), "-o", encoded, "--variant", name, "--threads", threads}).status,
                0);
      ASSERT_EQ(RunWith({"decode", encoded, "-o", decoded, "--threads", threads}).status, 0);
      if (first.empty()) first = ReadFileBytes(encoded);
      EXPECT_EQ(ReadFileBytes(encoded), first) << name << " with " << threads << " threads";
      EXPECT_EQ(ReadFileBytes(decoded), ReadFileBytes(File(name + "1-rgb.avi"))) << name << " with " << threads;
    }
  }
}

TEST_F(AviCommandsTest, PicturesFoldersPatternsAndAviFilesOfEveryDepthAreTaken) {
  // A folder, taken in the order of the numbers in its names.
  std::filesystem::create_directory(File("folder"));
  // The names are f0, f5 and f10. Sorted as text, f10 would come before f5 and the second and
  // third pictures would change places, so this set tells numeric order from alphabetical order.
  for (uint32_t i = 0; i < 3; ++i) {
    WriteFileAtomically(File("folder/f" + std::to_string(i * 5) + ".bmp"), SerializeBmp(clip_[i]));
  }
  // A file that is no picture must be passed over: the folder case below expects exactly three
  // frames.
  WriteFileAtomically(File("folder/notes.txt"), std::vector<uint8_t>{'x'});
  // Numbered PNG files from 1.
  for (uint32_t i = 0; i < 4; ++i) {
    // There is no p0.png, so the pattern p%d.png has to find its start at 1 and then run on to 4.
    const std::string number = std::to_string(i + 1);
    WriteFileAtomically(File("p" + number + ".png"), SerializePng(clip_[i]));
  }
  WriteRgbAvi(File("rgb16.avi"), {PatternBitmap(kWidth, kHeight, 16), PatternBitmap(kWidth, kHeight, 16)});
  WriteRgbAvi(File("rgb8.avi"), {PatternBitmap(kWidth, kHeight, 8)});
  // A top-down file: its first row in memory is the picture's top row.
  const Bitmap upright = PatternBitmap(kWidth, kHeight, 24);
  std::vector<uint8_t> flipped;
  const size_t stride = DibRowBytes(kWidth, 24);
  // Bitmap rows lie bottom-up, so the last row in memory is the picture's top one and is copied
  // first. The condition tests before it decrements: the body sees rows 19 down to 0, and the
  // unsigned counter is not used after it wraps.
  for (size_t row = kHeight; row-- > 0;) {
    flipped.insert(flipped.end(), upright.pixels.begin() + static_cast<ptrdiff_t>(row * stride),
                   upright.pixels.begin() + static_cast<ptrdiff_t>((row + 1) * stride));
  }
  VideoStreamFormat topDown;
  topDown.header.biWidth = kWidth;
  // A negative height marks a top-down bitmap. kHeight is a 16-bit unsigned value, but it is
  // promoted to int before the minus, so this is -20 and not a large positive number.
  topDown.header.biHeight = -kHeight;
  topDown.header.biBitCount = 24;
  WriteAvi(File("top-down.avi"), topDown, {flipped});
  // One input, the pictures it must yield in order, further options, and the rate expected in the
  // output header. The rates cover the default of 25/1, 29.97 taken as the exact 30000/1001, a
  // whole number, and the 15/1 that the AVI inputs bring along.
  const struct Case {
    std::string input;
    std::vector<Bitmap> pictures;
    std::vector<std::string> more;
    uint32_t rate, scale;
  } cases[] = {
      {File("folder"), {clip_[0], clip_[1], clip_[2]}, {}, 25, 1},
      {File("p%d.png"), {clip_[0], clip_[1], clip_[2], clip_[3]}, {"--fps", "29.97"}, 30000, 1001},
      {File("folder/f5.bmp"), {clip_[1]}, {"--fps", "8"}, 8, 1},
      {File("rgb16.avi"), {PatternBitmap(kWidth, kHeight, 16), PatternBitmap(kWidth, kHeight, 16)}, {}, 15, 1},
      {File("rgb8.avi"), {PatternBitmap(kWidth, kHeight, 8)}, {}, 15, 1},
      {File("top-down.avi"), {upright}, {}, 15, 1},
  };
  for (const Case& c : cases) {
    // Every case writes the same out.avi, so from the second case on the run would be refused
    // without --force.
    std::vector<std::string> args = {"encode", c.input, "-o", File("out.avi"), "--variant", "packed", "--force"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const ToolRun run = RunWith(args);
    ASSERT_EQ(run.status, 0) << CommandText(args) << run.err;
    const AviFile file = ReadAvi(File("out.avi"));
    ASSERT_EQ(file.frames.size(), c.pictures.size()) << c.input;
    for (size_t i = 0; i < c.pictures.size(); ++i) {
      // The reference is encoded from the picture as it was made, at its own depth. For the
      // top-down file that is the upright picture, so a reader ignoring the sign of the height
      // would fail here.
      EXPECT_EQ(file.frames[i], CoreEncode(c.pictures[i], Packed)) << c.input << " frame " << i;
    }
    EXPECT_EQ(file.contents.streams[0].header.rate, c.rate) << c.input;
    EXPECT_EQ(file.contents.streams[0].header.scale, c.scale) << c.input;
  }
  // Added only now, because it continues the p%d.png sequence that the table above expects to end
  // at four pictures. Its size differs from the first picture's, and the whole run must fail
  // without leaving an output, though four good pictures come before it.
  WriteFileAtomically(File("p5.png"), SerializePng(PatternBitmap(8, 8, 24)));
  const ToolRun sizes = RunWith({"encode", File("p%d.png"), "-o", File("sizes.avi")});
  EXPECT_EQ(sizes.status, 1);
  EXPECT_EQ(sizes.err, "vavirave: " + File("p5.png") + ": picture is 8x8 where the first is 66x20\n");
  EXPECT_FALSE(std::filesystem::exists(File("sizes.avi")));
}

TEST_F(AviCommandsTest, DecodeWritesOneFrameOrEveryFrameAsPictures) {
  const AviFile encoded = Encode(Compressed, "c.avi");
  const auto core = [&](size_t i) { return CoreDecode(encoded.frames[i], Compressed, kStoredWidth, kHeight); };
  ASSERT_EQ(RunWith({"decode", File("c.avi"), "-o", File("three.bmp"), "--frame", "3"}).status, 0);
  EXPECT_EQ(ParseBmp(ReadFileBytes(File("three.bmp"))).pixels, ToRgb24(core(3)).pixels);
  // Without --frame, a single picture file gets frame 0. The run before this one shows that the
  // depth is 24 bits when --depth is not given.
  ASSERT_EQ(RunWith({"decode", File("c.avi"), "-o", File("first.bmp"), "--depth", "16"}).status, 0);
  EXPECT_EQ(ParseBmp(ReadFileBytes(File("first.bmp"))).pixels, core(0).pixels);
  ASSERT_EQ(RunWith({"decode", File("c.avi"), "-o", File("all%03d.png"), "--threads", "3"}).status, 0);
  // Picture numbers start at 0 like the frame numbers, so 7 frames end at all006.png, and
  // all007.png would be one too many. The longest name here takes 10 characters and its
  // terminator, within the 16 of the buffer.
  for (size_t i = 0; i < kFrames; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "all%03zu.png", i);
    EXPECT_EQ(ParsePng(ReadFileBytes(File(name))).pixels, ToRgb24(core(i)).pixels) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(File("all007.png")));
  const ToolRun past = RunWith({"decode", File("c.avi"), "-o", File("past.png"), "--frame", "7"});
  EXPECT_EQ(past.status, 1);
  EXPECT_EQ(past.err, "vavirave: " + File("c.avi") + ": has 7 frames; --frame takes 0 to 6\n");
}

// An empty chunk stands for a dropped frame. Of the five, only 1 and 4 carry a picture: frames 2
// and 3 repeat 1, while frame 0 has nothing before it and comes out as zero bytes, at the full
// size of a decoded frame.
TEST_F(AviCommandsTest, DroppedFramesShowThePictureBeforeThem) {
  const std::vector<uint8_t> one = CoreEncode(clip_[1], Truncated);
  const std::vector<uint8_t> three = CoreEncode(clip_[3], Truncated);
  WriteAvi(File("dropped.avi"), ZyuvFormat(Truncated, kStoredWidth, kHeight), {{}, one, {}, {}, three});
  ASSERT_EQ(RunWith({"decode", File("dropped.avi"), "-o", File("d.avi"), "--depth", "16"}).status, 0);
  const AviFile decoded = ReadAvi(File("d.avi"));
  const auto picture = [&](const std::vector<uint8_t>& frame) {
    return CoreDecode(frame, Truncated, kStoredWidth, kHeight).pixels;
  };
  ASSERT_EQ(decoded.frames.size(), 5u);
  EXPECT_EQ(decoded.frames[0], std::vector<uint8_t>(decoded.frames[1].size(), 0));
  EXPECT_EQ(decoded.frames[1], picture(one));
  EXPECT_EQ(decoded.frames[2], picture(one));
  EXPECT_EQ(decoded.frames[3], picture(one));
  EXPECT_EQ(decoded.frames[4], picture(three));
}

// Damage of every kind: the error names the file and says why, in one
// line; the frames read intact are kept.
TEST_F(AviCommandsTest, DamagedInputsAreReportedAndReadAsFarAsTheyAreIntact) {
  const AviFile good = Encode(Packed, "good.avi");
  const std::vector<uint8_t> bytes = ReadFileBytes(File("good.avi"));
  // A frame's offset points at its data. The 8 bytes before it are the chunk's id and its size, 4
  // bytes each, so frame2 + 4 below is the size field.
  const size_t frame2 = good.contents.frames[2].offset - 8;  // its chunk header
  const size_t frame4 = good.contents.frames[4].offset;
  const std::string kIdx1 = "idx1";
  // Each change is made to a fresh copy of the intact file, so the kinds of damage do not add up.
  // The path is returned because the arguments and the expected messages both need it.
  const auto damaged = [&](const std::string& name, auto change) {
    std::vector<uint8_t> copy = bytes;
    change(copy);
    WriteFileAtomically(File(name), copy);
    return File(name);
  };
  // The cut falls 100 bytes into frame 4's data. Frames 0 to 3 stay whole, hence the 4 frames
  // expected below, and the problem is reported at the chunk's header, 8 bytes before the data.
  const std::string truncated = damaged("truncated.avi", [&](auto& b) { b.resize(frame4 + 100); });
  const std::string badSize = damaged("bad-size.avi", [&](auto& b) { StoreLe32(b.data() + frame2 + 4, 0x7FFFFFF0); });
  const std::string outside = damaged("outside.avi", [&](auto& b) {
    const size_t idx1 = static_cast<size_t>(std::search(b.begin(), b.end(), kIdx1.begin(), kIdx1.end()) - b.begin());
    // Past the index chunk's id and size (8 bytes) come entries of 16 bytes with the offset 8
    // bytes into each, so entry 5's offset lies 8 + 80 + 8 = 96 bytes after the start of 'idx1'.
    StoreLe32(b.data() + idx1 + 8 + 16 * 5 + 8, 0x7FFFFFF0);  // entry 5's offset
  });
  std::vector<std::vector<uint8_t>> frames = good.frames;
  // One byte less than a packed 64x20 frame, 1919 instead of 1920. WriteAvi lays out the file
  // around the short frame, so the chunk's size is true and only a comparison with the format
  // shows the damage.
  frames[3].resize(frames[3].size() - 1);
  WriteAvi(File("short.avi"), good.contents.videoFormat, frames);
  VideoStreamFormat noVariant = good.contents.videoFormat;
  noVariant.header.biBitCount = 24;
  WriteAvi(File("no-variant.avi"), noVariant, good.frames);
  std::vector<uint8_t> lying = SerializeBmp(PatternBitmap(8, 4, 24));
  // Offset 18 is past the 14-byte file header and the 4-byte size of the info header. At 1000
  // pixels a row takes 3000 bytes and the 4 rows 12000, where the file holds 96 bytes of pixels.
  StoreLe32(lying.data() + 18, 1000);  // biWidth
  WriteFileAtomically(File("lying.bmp"), lying);
  WriteFileAtomically(File("text.avi"), std::vector<uint8_t>{'R', 'I', 'F', 'F', 'x'});

  // A run may fail and still write: framesWritten counts the intact frames kept ahead of the
  // damage, or all 7 where the frames can still be located. Zero means that out.avi must not exist
  // at all.
  const struct Case {
    std::vector<std::string> args;
    std::string message;   // the start of the one line
    size_t framesWritten;  // to out.avi; 0 for none
  } cases[] = {
      {{"decode", truncated, "-o", File("out.avi")}, truncated + ": offset " + std::to_string(frame4 - 8), 4},
      // The index places every frame after the damaged size.
      {{"decode", badSize, "-o", File("out.avi")}, badSize + ": offset " + std::to_string(frame2), good.frames.size()},
      {{"decode", outside, "-o", File("out.avi")}, outside + ": offset ", 7},
      {{"decode", File("short.avi"), "-o", File("out.avi")},
       File("short.avi") + ": frame 3 at offset " + std::to_string(good.contents.frames[3].offset) +
           ": frame of 1919 bytes is shorter than the 1920 bytes of a 64x20 packed frame; the 3 frames before it",
       3},
      {{"decode", File("no-variant.avi"), "-o", File("out.avi")},
       File("no-variant.avi") + ": 'zyuv' frames with biBitCount 24 are none of the three variants",
       0},
      {{"decode", File("clip.avi"), "-o", File("out.avi")},
       File("clip.avi") + ": the driver does not decode uncompressed 24-bit frames",
       0},
      {{"decode", File("text.avi"), "-o", File("out.avi")}, File("text.avi") + ": not an AVI file", 0},
      {{"encode", truncated, "-o", File("out.avi")}, truncated + ": video stream is 'zyuv' 21-bit; encode takes", 0},
      {{"encode", File("lying.bmp"), "-o", File("out.avi")}, File("lying.bmp") + ": pixel data of", 0},
      {{"info", File("text.avi")}, File("text.avi") + ": not an AVI file", 0},
  };
  for (const Case& c : cases) {
    // A file left by the previous case would make this run refuse its output, as --force is not
    // given, and would also mislead the existence check below.
    std::filesystem::remove(File("out.avi"));
    const ToolRun run = RunWith(c.args);
    EXPECT_EQ(run.status, 1) << CommandText(c.args);
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix: the rest of the line is left open.
    EXPECT_EQ(run.err.rfind("vavirave: " + c.message, 0), 0u) << CommandText(c.args) << "\n  said: " << run.err;
    EXPECT_EQ(Lines(run.err), 1u) << CommandText(c.args) << "\n  said: " << run.err;
    EXPECT_EQ(std::filesystem::exists(File("out.avi")), c.framesWritten > 0) << CommandText(c.args);
    if (c.framesWritten > 0) {
      const AviFile out = ReadAvi(File("out.avi"));
      EXPECT_TRUE(out.contents.problems.empty()) << CommandText(c.args);
      ASSERT_EQ(out.frames.size(), c.framesWritten) << CommandText(c.args);
      for (size_t i = 0; i < c.framesWritten; ++i) {
        // The reference is the undamaged file's frame, so a kept frame must be whole and also in
        // its right place. The depth is the default 24 bits.
        EXPECT_EQ(out.frames[i], ToRgb24(CoreDecode(good.frames[i], Packed, kStoredWidth, kHeight)).pixels)
            << CommandText(c.args) << " frame " << i;
      }
    }
  }
  // info describes the damage instead of refusing the file, and its status
  // says there is damage.
  const ToolRun info = RunWith({"info", File("short.avi")});
  EXPECT_EQ(info.status, 1);
  EXPECT_EQ(info.err, "vavirave: " + File("short.avi") + ": damaged: offset " +
                          std::to_string(ReadAvi(File("short.avi")).contents.frames[3].offset) +
                          ": frame 3 holds 1919 bytes, fewer than the 1920 of its format\n");
  EXPECT_NE(info.out.find("frame 3 holds 1919 bytes, fewer than the 1920 of its format"), std::string::npos)
      << info.out;
}

// Headers that lie in any one byte (sizes, depths, FourCCs, counts): the
// tool says what it makes of them and never reads or writes out of bounds.
TEST_F(AviCommandsTest, NoChangedHeaderByteCrashesDecodeOrInfo) {
  WriteRgbAvi(File("tiny.avi"), TestClip(8, 4, 2));
  ASSERT_EQ(RunWith({"encode", File("tiny.avi"), "-o", File("tiny-zyuv.avi"), "--variant", "packed"}).status, 0);
  for (const char* name : {"tiny.avi", "tiny-zyuv.avi"}) {
    const std::vector<uint8_t> bytes = ReadFileBytes(File(name));
    // The sum is 212: the RIFF header, the 'hdrl' list header, 'avih' with its chunk header, the
    // 'strl' list header, 'strh' with its chunk header, and 'strf' with a 40-byte bitmap header.
    // With two values, three commands and two files that makes 2544 runs, which is why the clip is
    // only two frames of 8x4.
    constexpr size_t kHeaderBytes = 12 + 12 + 8 + 56 + 12 + 8 + 56 + 8 + 40;  // through 'strf'
    for (size_t at = 0; at < kHeaderBytes; ++at) {
      for (const uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}}) {
        std::vector<uint8_t> changed = bytes;
        changed[at] = value;
        WriteFileAtomically(File("changed.avi"), changed);
        // out.avi may remain from an earlier run, so both writing commands need --force; otherwise
        // they could stop at the existing output instead of going through the changed headers.
        for (std::vector<std::string> args :
             {std::vector<std::string>{"decode", File("changed.avi"), "-o", File("out.avi"), "--force", "--quiet"},
              {"encode", File("changed.avi"), "-o", File("out.avi"), "--force", "--quiet"},
              {"info", File("changed.avi"), "--json"}}) {
          const ToolRun run = RunWith(args);
          // Either status will do, since some changed bytes do no harm and others make the file
          // unreadable. A crash gives neither, and an error must still fit on one line.
          EXPECT_TRUE(run.status == 0 || run.status == 1) << CommandText(args) << " byte " << at << ": " << run.err;
          EXPECT_LE(Lines(run.err), 1u) << CommandText(args) << " byte " << at << ": " << run.err;
        }
      }
    }
  }
}

TEST_F(AviCommandsTest, OutputsAreReplacedOnlyWithForceAndInputsNever) {
  // Truncated on purpose differs from the packed variant of the runs below, so a replacement is
  // sure to change the bytes and the two comparisons with `first` can tell refused from replaced.
  Encode(Truncated, "first.avi");
  const std::vector<uint8_t> first = ReadFileBytes(File("first.avi"));
  const std::vector<uint8_t> clip = ReadFileBytes(File("clip.avi"));
  const auto run = [](std::vector<std::string> args) { return RunWith(std::move(args)); };

  ToolRun refused = run({"encode", File("clip.avi"), "-o", File("first.avi"), "--variant", "packed"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "vavirave: " + File("first.avi") + ": exists already; --force replaces it\n");
  EXPECT_EQ(ReadFileBytes(File("first.avi")), first);
  EXPECT_EQ(run({"encode", File("clip.avi"), "-o", File("first.avi"), "--variant", "packed", "--force"}).status, 0);
  EXPECT_NE(ReadFileBytes(File("first.avi")), first);

  WriteFileAtomically(File("pic.bmp"), SerializeBmp(clip_[0]));
  // --force is given in every case and must not help. The second case spells the same file with an
  // extra ./ in the path, so comparing the two names as text would not be enough to notice it.
  const struct {
    std::vector<std::string> args;
    std::string input;
  } sameFile[] = {
      {{"encode", File("clip.avi"), "-o", File("clip.avi"), "--force"}, File("clip.avi")},
      {{"decode", File("first.avi"), "-o", File("./first.avi"), "--force"}, File("first.avi")},
      {{"frame", "encode", "--variant", "packed", "--force", File("pic.bmp"), File("pic.bmp")}, File("pic.bmp")},
  };
  for (const auto& c : sameFile) {
    const std::vector<uint8_t> before = ReadFileBytes(c.input);
    refused = run(c.args);
    EXPECT_EQ(refused.status, 1) << CommandText(c.args);
    EXPECT_NE(refused.err.find(": is also an input; an input is never overwritten\n"), std::string::npos)
        << CommandText(c.args) << "\n  said: " << refused.err;
    EXPECT_EQ(ReadFileBytes(c.input), before) << CommandText(c.args);
  }
  EXPECT_EQ(ReadFileBytes(File("clip.avi")), clip);

  // A pattern that would replace one existing file writes none.
  WriteFileAtomically(File("f4.bmp"), std::vector<uint8_t>{'k', 'e', 'e', 'p'});
  // Frames 0 to 3 come before the existing f4.bmp. That f0.bmp is missing afterwards shows that
  // all output names are checked before the first one is written.
  refused = run({"decode", File("first.avi"), "-o", File("f%d.bmp")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "vavirave: " + File("f4.bmp") + ": exists already; --force replaces it\n");
  EXPECT_FALSE(std::filesystem::exists(File("f0.bmp")));
  EXPECT_EQ(ReadFileBytes(File("f4.bmp")), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

TEST_F(AviCommandsTest, TheVariantComesFromSystemIniAndVariantNeverWritesIt) {
  const std::string settings =
      "; the user's own\r\n[boot]\r\nshell=progman.exe\r\n\r\n[VAVIRAVE.DRV]\r\nCompression=0\r\nPlayback=2\r\n";
  // Compression=0 selects the truncated variant, which the first run, given no --variant, must
  // pick up. The comment and the foreign section are there to be found unchanged later on.
  WriteSystemIni(settings);
  ASSERT_EQ(RunWith({"encode", File("clip.avi"), "-o", File("setting.avi")}).status, 0);
  EXPECT_EQ(ReadAvi(File("setting.avi")).contents.videoFormat.header.biBitCount, BitCountOfVariant(Truncated));

  const ToolRun once = RunWith({"encode", File("clip.avi"), "-o", File("once.avi"), "--variant", "compressed"});
  ASSERT_EQ(once.status, 0) << once.err;
  EXPECT_EQ(once.err,
            "vavirave: the driver compresses compressed for this run only, from a private "
            "system.ini; " +
                File("windows/system.ini") + " stays as it is\n");
  EXPECT_EQ(ReadAvi(File("once.avi")).contents.videoFormat.header.biBitCount, BitCountOfVariant(Compressed));
  const std::vector<uint8_t> after = ReadFileBytes(File("windows/system.ini"));
  EXPECT_EQ(std::string(after.begin(), after.end()), settings);
  // system.ini must be the only entry left in the directory: the private copy used for the run may
  // not stay behind here.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(File("windows")), {}), 1);

  const ToolRun quiet =
      RunWith({"encode", File("clip.avi"), "-o", File("quiet.avi"), "--variant", "packed", "--quiet"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out + quiet.err, "");

  // The stored variant needs no private copy, and says nothing.
  const ToolRun same = RunWith({"encode", File("clip.avi"), "-o", File("same.avi"), "--variant", "truncated"});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.err, "");
  EXPECT_EQ(ReadAvi(File("same.avi")).contents.videoFormat.header.biBitCount, BitCountOfVariant(Truncated));
  // Without a system.ini there is nothing to keep: the default (compressed) needs no copy either.
  std::filesystem::remove(File("windows/system.ini"));
  // Packed is not the default, so this run does need a private system.ini, and the notice now says
  // that the user's file is not made. The run after it asks for the default and stays silent.
  const ToolRun absent = RunWith({"encode", File("clip.avi"), "-o", File("absent.avi"), "--variant", "packed"});
  EXPECT_EQ(absent.err,
            "vavirave: the driver compresses packed for this run only, from a private "
            "system.ini; " +
                File("windows/system.ini") + " is not made\n");
  EXPECT_FALSE(std::filesystem::exists(File("windows/system.ini")));
  const ToolRun byDefault = RunWith({"encode", File("clip.avi"), "-o", File("default.avi"), "--variant", "compressed"});
  EXPECT_EQ(byDefault.err, "");
  // Puts back the file removed above. Without it the last run would fall to the default,
  // compressed, and the check for the user's truncated setting would fail.
  WriteSystemIni(settings);

  // The next run without --variant has the user's setting again.
  ASSERT_EQ(RunWith({"encode", File("clip.avi"), "-o", File("again.avi")}).status, 0);
  EXPECT_EQ(ReadAvi(File("again.avi")).contents.videoFormat.header.biBitCount, BitCountOfVariant(Truncated));
}

TEST_F(AviCommandsTest, InfoDescribesTheFileAndWhatTheDriverMakesOfIt) {
  Encode(Packed, "packed.avi");
  const ToolRun text = RunWith({"info", File("packed.avi")});
  ASSERT_EQ(text.status, 0) << text.err;
  // Only these fragments are looked for, in any order, so other lines of the report may change
  // freely. Spacing within a fragment counts, as it does for the JSON ones below.
  for (const char* part :
       {"video    'zyuv' 64x20, biBitCount 21: the packed variant", "frames   7, 7 key frames, 15 frames/s",
        "index    idx1, offsets from 'movi'", "driver   accepts the format (ICDecompressQuery)", "damage   none",
        "AVI 1.0 (1 RIFF part)"}) {
    EXPECT_NE(text.out.find(part), std::string::npos) << "missing '" << part << "' in\n" << text.out;
  }
  const ToolRun json = RunWith({"info", File("packed.avi"), "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  for (const char* part : {"\"fourcc\": \"zyuv\"", "\"variant\": \"packed\"", "\"width\": 64", "\"frames\": 7",
                           "\"keyFrames\": 7", "\"fps\": 15", "\"index\": \"idx1\"",
                           "\"driver\": {\"accepts\": true, \"decodes\": true}", "\"damageCount\": 0"}) {
    EXPECT_NE(json.out.find(part), std::string::npos) << "missing '" << part << "' in\n" << json.out;
  }
  // The uncompressed clip is the opposite case: it has no variant, and the driver does not accept
  // it. Both must be stated, as null and false, instead of being left out.
  const ToolRun rgb = RunWith({"info", File("clip.avi"), "--json"});
  EXPECT_NE(rgb.out.find("\"variant\": null"), std::string::npos) << rgb.out;
  EXPECT_NE(rgb.out.find("\"accepts\": false"), std::string::npos) << rgb.out;
  // An uncompressed stream is named as such, and no handler is shown empty.
  EXPECT_NE(rgb.out.find("\"compression\": \"BI_RGB\""), std::string::npos) << rgb.out;
  EXPECT_NE(rgb.out.find("\"handler\": \"\""), std::string::npos) << rgb.out;
  const ToolRun rgbText = RunWith({"info", File("clip.avi")});
  for (const char* part : {"video    BI_RGB 66x20, biBitCount 24\n", "0: 'vids' handler '', length 7"}) {
    EXPECT_NE(rgbText.out.find(part), std::string::npos) << "missing '" << part << "' in\n" << rgbText.out;
  }
}

}  // namespace
