// What the README tells users the format does to their pictures, held to it.
#include <gtest/gtest.h>

#include "tests/tools/tool_test.h"

namespace {

class FormatClaimsTest : public ToolTest {
 protected:
  // The input encoded by the tool in one variant and decoded to 24 bits.
  std::vector<std::vector<uint8_t>> RoundTrip(const std::string& input, const std::string& variant) {
    const std::string encoded = File(variant + ".avi"), decoded = File(variant + "-decoded.avi");
    EXPECT_EQ(RunWith({"encode", "-qf", File(input), "-o", encoded, "--variant", variant}).status, 0) << variant;
    EXPECT_EQ(RunWith({"decode", "-qf", encoded, "-o", decoded}).status, 0) << variant;
    return ReadAvi(decoded).frames;
  }
};

TEST_F(FormatClaimsTest, TruncatedAndPackedDecodeToTheSamePicture) {
  WriteRgbAvi(File("clip.avi"), TestClip(64, 32, 3));
  const auto truncated = RoundTrip("clip.avi", "truncated");
  ASSERT_EQ(truncated.size(), 3u);
  EXPECT_EQ(truncated, RoundTrip("clip.avi", "packed"));
}

TEST_F(FormatClaimsTest, BlackComesBackOneFiveBitStepUp) {
  WriteRgbAvi(File("black.avi"), {MakeBitmap(8, 2, 24)});
  for (const char* variant : {"truncated", "packed", "compressed"}) {
    const auto frames = RoundTrip("black.avi", variant);
    ASSERT_EQ(frames.size(), 1u) << variant;
    for (const uint8_t value : frames[0]) ASSERT_EQ(value, 8) << variant;  // 1 in 5 bits, widened
  }
}

}  // namespace
