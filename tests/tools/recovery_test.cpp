// Damaged files through decode and encode: every frame the index or the
// scan finds is decoded, a lost frame repeats the one before it so that the
// timing is kept, and the one error line says how many were lost and where
// (exit status 1).
#include <gtest/gtest.h>

#include <functional>

#include "media/common/little_endian.h"
#include "media/image/rgb24.h"
#include "tests/tools/core_reference.h"
#include "tests/tools/tool_test.h"

namespace {

constexpr uint16_t kWidth = 64;
constexpr uint16_t kHeight = 20;
constexpr size_t kFrames = 7;

class RecoveryTest : public ToolTest {};

// Each case damages a copy of an intact file at frame 3, runs one command on it, and compares
// every output frame with the frame of the intact clip it should show.
TEST_F(RecoveryTest, LostFramesRepeatTheFrameBeforeAndTheErrorCountsThem) {
  const std::vector<Bitmap> clip = TestClip(kWidth, kHeight, kFrames);
  WriteRgbAvi(File("clip.avi"), clip);
  ASSERT_EQ(RunWith({"encode", File("clip.avi"), "-o", File("good.avi"), "--variant", "packed", "--quiet"}).status, 0);
  const AviFile good = ReadAvi(File("good.avi"));
  const std::vector<uint8_t> goodBytes = ReadFileBytes(File("good.avi"));
  const std::vector<uint8_t> clipBytes = ReadFileBytes(File("clip.avi"));
  // A frame's offset is that of its data; the id and the size, four bytes each, lie just before
  // it.
  const size_t frame3 = good.contents.frames[3].offset - 8;
  const size_t clipFrame3 = ReadAvi(File("clip.avi")).contents.frames[3].offset - 8;
  const auto withoutIndex = [](std::vector<uint8_t>& b) {
    const size_t idx1 =
        static_cast<size_t>(std::search(b.begin(), b.end(), std::begin("idx1"), std::end("idx1") - 1) - b.begin());
    // Only the id changes. The chunk keeps its size and place, so no other offset in the file
    // moves and the reader just finds no index.
    StoreLe32(b.data() + idx1, MakeFourCC('J', 'U', 'N', 'K'));
  };
  struct Case {
    const char* name;
    const char* command;
    const std::vector<uint8_t>* base;
    std::function<void(std::vector<uint8_t>&)> damage;
    // Indices into the intact clip, one for each output frame: {0, 1, 2, 2, 4, 5, 6} means that
    // frame 3 was lost and frame 2 stands in for it, with the count still 7.
    std::vector<size_t> shown;  // the frame each output frame shows
    std::string said;           // in the error line
  };
  // A zeroed header costs the frame even when idx1 survives, while a bad id with idx1, or a bad
  // size with the id intact, costs none. The status is 1 in all of them, since damage was met
  // either way.
  const Case cases[] = {
      {"header zeroed, idx1",
       "decode",
       &goodBytes,
       [&](auto& b) { std::fill_n(b.begin() + frame3, 8, 0); },
       {0, 1, 2, 2, 4, 5, 6},
       "; 1 of 7 frames lost, the first at frame 3 (offset " + std::to_string(frame3 + 8) + ")"},
      {"header zeroed, no index",
       "decode",
       &goodBytes,
       [&](auto& b) {
         std::fill_n(b.begin() + frame3, 8, 0);
         withoutIndex(b);
       },
       {0, 1, 2, 2, 4, 5, 6},
       "; 1 of 7 frames lost, the first at frame 3"},
      {"id destroyed, idx1",
       "decode",
       &goodBytes,
       [&](auto& b) { StoreLe32(b.data() + frame3, 0x01020304); },
       {0, 1, 2, 3, 4, 5, 6},
       "unreadable chunk id inside 'movi'; 7 frames written to "},
      {"size huge, no index",
       "decode",
       &goodBytes,
       [&](auto& b) {
         // The size follows the id. The id stays readable here, so the scan can still tell that a
         // frame starts at this place.
         StoreLe32(b.data() + frame3 + 4, 0x7FFFFFFF);
         withoutIndex(b);
       },
       {0, 1, 2, 3, 4, 5, 6},
       "runs past the end of its list; 7 frames written to "},
      {"uncompressed input, header zeroed",
       "encode",
       &clipBytes,
       [&](auto& b) { std::fill_n(b.begin() + clipFrame3, 8, 0); },
       {0, 1, 2, 2, 4, 5, 6},
       "; 1 of 7 frames lost, the first at frame 3"},
  };
  for (const Case& c : cases) {
    // The damage is done to a copy because several cases share one base.
    std::vector<uint8_t> damaged = *c.base;
    c.damage(damaged);
    WriteFileAtomically(File("damaged.avi"), damaged);
    std::vector<std::string> args = {c.command, File("damaged.avi"), "-o", File("out.avi"), "--force", "--quiet"};
    // The same variant as good.avi, so that the encoded frames can be compared with its frames
    // byte for byte.
    if (std::string(c.command) == "encode") args.insert(args.end(), {"--variant", "packed"});
    const ToolRun run = RunWith(args);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(Lines(run.err), 1u) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.name << ": " << run.err;
    const AviFile out = ReadAvi(File("out.avi"));
    // The loop below indexes out.frames by the expected count, so a wrong count has to end the
    // test here.
    ASSERT_EQ(out.frames.size(), c.shown.size()) << c.name;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      // decode writes RGB, so its reference is the core decoder's picture of the intact frame;
      // encode writes packed frames, which must equal the intact encoded ones.
      const std::vector<uint8_t> expected =
          std::string(c.command) == "decode"
              ? ToRgb24(CoreDecode(good.frames[c.shown[i]], FormatVariant::Packed, kWidth, kHeight)).pixels
              : good.frames[c.shown[i]];
      EXPECT_EQ(out.frames[i], expected) << c.name << " frame " << i;
    }
  }
}

}  // namespace

namespace {

// `file` with `count` copies of frame `frame`'s chunk added at the end of
// its 'movi' list (the list and RIFF sizes mended): chunks the index does
// not list and the stream header does not count.
std::vector<uint8_t> WithUnlistedFrames(std::vector<uint8_t> file, const AviFrameChunk& frame, size_t count) {
  const auto at = [&](size_t offset) { return static_cast<ptrdiff_t>(offset); };
  // The whole chunk is copied: eight header bytes, the data, and the pad byte that follows data of
  // odd size.
  const std::vector<uint8_t> chunk(file.begin() + at(frame.offset - 8),
                                   file.begin() + at(frame.offset + frame.size + (frame.size & 1)));
  // The first chunk starts after 'RIFF', the file size and the form type, 12 bytes in. The walk
  // steps by header and size alone, so it needs a 'movi' list to be there and even sizes before
  // it.
  size_t movi = 12;
  while (LoadLe32(file.data() + movi) != kListId || LoadLe32(file.data() + movi + 8) != kMoviList) {
    movi += 8 + LoadLe32(file.data() + movi + 4);
  }
  // A list's size counts its type and contents but not its own eight header bytes, so this is the
  // first byte after the list.
  const size_t end = movi + 8 + LoadLe32(file.data() + movi + 4);
  // Whatever follows the list moves back, but the chunks already in it stay put, so offsets to
  // them in an index remain right.
  for (size_t i = 0; i < count; ++i) file.insert(file.begin() + at(end), chunk.begin(), chunk.end());
  const auto added = static_cast<uint32_t>(count * chunk.size());
  // Both enclosing sizes must grow by the same amount, or the added chunks would lie outside the
  // list and test another kind of damage.
  StoreLe32(file.data() + movi + 4, LoadLe32(file.data() + movi + 4) + added);
  StoreLe32(file.data() + 4, LoadLe32(file.data() + 4) + added);
  return file;
}

// Frame chunks that neither the index nor (without one) the stream header
// lists: the file disagrees with itself, which is damage. They are left
// out unless --keep-unlisted takes them, and the run says so either way.
TEST_F(RecoveryTest, FrameChunksTheIndexAndHeaderDoNotListAreDamageAndLeftOutUnlessAskedFor) {
  WriteRgbAvi(File("clip.avi"), TestClip(kWidth, kHeight, 4));
  ASSERT_EQ(RunWith({"encode", File("clip.avi"), "-o", File("good.avi"), "--quiet"}).status, 0);
  const AviFile good = ReadAvi(File("good.avi"));
  const std::vector<uint8_t> bytes = ReadFileBytes(File("good.avi"));
  // The expected message below spells this number out as "2000", so the two must change together.
  constexpr size_t kUnlisted = 2000;
  // Without an index, the frame count in the stream header is the only thing left to disagree with
  // the chunks.
  std::vector<uint8_t> unindexed = bytes;
  const size_t idx1 = static_cast<size_t>(
      std::search(unindexed.begin(), unindexed.end(), std::begin("idx1"), std::end("idx1") - 1) - unindexed.begin());
  StoreLe32(unindexed.data() + idx1, MakeFourCC('J', 'U', 'N', 'K'));
  // The first added chunk starts where the last listed frame ends, pad byte included. This is the
  // offset of its header, unlike the lost-frame message of the test above, which gives the offset
  // of the data.
  const uint64_t firstUnlisted =
      good.contents.frames.back().offset + good.contents.frames.back().size + (good.contents.frames.back().size & 1);
  const struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::string where;
  } cases[] = {
      {"with its index", WithUnlistedFrames(bytes, good.contents.frames[1], kUnlisted), "are in no index entry"},
      {"without an index", WithUnlistedFrames(unindexed, good.contents.frames[1], kUnlisted),
       "are past the 4 frames the stream header gives"},
  };
  for (const Case& c : cases) {
    WriteFileAtomically(File("in.avi"), c.file);
    for (const bool keep : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (keep ? ", --keep-unlisted" : ""));
      const size_t frames = keep ? 4 + kUnlisted : 4;
      // The same sentence is expected three times: in info's error line, in info's report and in
      // decode's error line, each with its own words around it.
      const std::string problem = "offset " + std::to_string(firstUnlisted) +
                                  ": 2000 frame chunks in 'movi' from here " + c.where +
                                  (keep ? "; taken as found" : "; left out");
      std::vector<std::string> info = {"info", File("in.avi")};
      std::vector<std::string> decode = {"decode", File("in.avi"), "-o", File("out.avi"), "--force", "--quiet"};
      if (keep) info.push_back("--keep-unlisted"), decode.push_back("--keep-unlisted");
      const ToolRun described = RunWith(info);
      // Damage is shown, and info's status says there is some.
      EXPECT_EQ(described.status, 1) << described.err;
      // The whole of stderr is compared, so one extra line or word fails the test.
      EXPECT_EQ(described.err, "vavirave: " + File("in.avi") + ": damaged: " + problem + "\n");
      EXPECT_NE(described.out.find("frames   " + std::to_string(frames) + ", "), std::string::npos) << described.out;
      // All 2000 chunks make one entry of damage, not one each.
      EXPECT_NE(described.out.find("damage   1 found\n         " + problem + "\n"), std::string::npos) << described.out;
      const ToolRun decoded = RunWith(decode);
      // Taking the chunks does not clear the status: with --keep-unlisted all 2004 frames are
      // written and it is still 1.
      EXPECT_EQ(decoded.status, 1);
      // The hint about the option belongs only in the run that left chunks out.
      EXPECT_EQ(decoded.err, "vavirave: " + File("in.avi") + ": " + problem +
                                 (keep ? "" : "; --keep-unlisted takes the frame chunks left out") + "; " +
                                 std::to_string(frames) + " frames written to " + File("out.avi") + "\n");
      EXPECT_EQ(ReadAvi(File("out.avi")).frames.size(), frames);
    }
  }
}

}  // namespace
