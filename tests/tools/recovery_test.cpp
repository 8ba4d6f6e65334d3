// Damaged files through decode and encode: every frame the index or the
// scan finds is decoded, a lost frame repeats the one before it so that the
// timing is kept, and the one error line says how many were lost and where
// (exit status 1).
#include <gtest/gtest.h>

#include <functional>

#include "media/common/little_endian.h"
#include "tests/tools/core_reference.h"
#include "media/image/rgb24.h"
#include "tests/tools/tool_test.h"

namespace {

constexpr uint16_t kWidth = 64;
constexpr uint16_t kHeight = 20;
constexpr size_t kFrames = 7;

class RecoveryTest : public ToolTest {};

TEST_F(RecoveryTest, LostFramesRepeatTheFrameBeforeAndTheErrorCountsThem) {
  const std::vector<Bitmap> clip = TestClip(kWidth, kHeight, kFrames);
  WriteRgbAvi(File("clip.avi"), clip);
  ASSERT_EQ(RunWith({"encode", File("clip.avi"), "-o", File("good.avi"), "--variant", "packed", "--quiet"}).status, 0);
  const AviFile good = ReadAvi(File("good.avi"));
  const std::vector<uint8_t> goodBytes = ReadFileBytes(File("good.avi"));
  const std::vector<uint8_t> clipBytes = ReadFileBytes(File("clip.avi"));
  const size_t frame3 = good.contents.frames[3].offset - 8;
  const size_t clipFrame3 = ReadAvi(File("clip.avi")).contents.frames[3].offset - 8;
  const auto withoutIndex = [](std::vector<uint8_t>& b) {
    const size_t idx1 = static_cast<size_t>(
        std::search(b.begin(), b.end(), std::begin("idx1"), std::end("idx1") - 1) - b.begin());
    StoreLe32(b.data() + idx1, MakeFourCC('J', 'U', 'N', 'K'));
  };
  struct Case {
    const char* name;
    const char* command;
    const std::vector<uint8_t>* base;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::vector<size_t> shown;  // the frame each output frame shows
    std::string said;           // in the error line
  };
  const Case cases[] = {
      {"header zeroed, idx1", "decode", &goodBytes, [&](auto& b) { std::fill_n(b.begin() + frame3, 8, 0); },
       {0, 1, 2, 2, 4, 5, 6}, "; 1 of 7 frames lost, the first at frame 3 (offset " + std::to_string(frame3 + 8) + ")"},
      {"header zeroed, no index", "decode", &goodBytes,
       [&](auto& b) {
         std::fill_n(b.begin() + frame3, 8, 0);
         withoutIndex(b);
       },
       {0, 1, 2, 2, 4, 5, 6}, "; 1 of 7 frames lost, the first at frame 3"},
      {"id destroyed, idx1", "decode", &goodBytes, [&](auto& b) { StoreLe32(b.data() + frame3, 0x01020304); },
       {0, 1, 2, 3, 4, 5, 6}, "unreadable chunk id inside 'movi'; 7 frames written to "},
      {"size huge, no index", "decode", &goodBytes,
       [&](auto& b) {
         StoreLe32(b.data() + frame3 + 4, 0x7FFFFFFF);
         withoutIndex(b);
       },
       {0, 1, 2, 3, 4, 5, 6}, "runs past the end of its list; 7 frames written to "},
      {"uncompressed input, header zeroed", "encode", &clipBytes,
       [&](auto& b) { std::fill_n(b.begin() + clipFrame3, 8, 0); }, {0, 1, 2, 2, 4, 5, 6},
       "; 1 of 7 frames lost, the first at frame 3"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> damaged = *c.base;
    c.damage(damaged);
    WriteFileAtomically(File("damaged.avi"), damaged);
    std::vector<std::string> args = {c.command, File("damaged.avi"), "-o", File("out.avi"), "--force", "--quiet"};
    if (std::string(c.command) == "encode") args.insert(args.end(), {"--variant", "packed"});
    const ToolRun run = RunWith(args);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(Lines(run.err), 1u) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.name << ": " << run.err;
    const AviFile out = ReadAvi(File("out.avi"));
    ASSERT_EQ(out.frames.size(), c.shown.size()) << c.name;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      const std::vector<uint8_t> expected = std::string(c.command) == "decode"
                                                ? ToRgb24(CoreDecode(good.frames[c.shown[i]], FormatVariant::Packed, kWidth, kHeight)).pixels
                                                : good.frames[c.shown[i]];
      EXPECT_EQ(out.frames[i], expected) << c.name << " frame " << i;
    }
  }
}

}  // namespace
