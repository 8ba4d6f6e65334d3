// The vector twin of the 5-5-5 widening writes the plain routine's bytes,
// and nothing between the rows or past them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "media/image/widen_rows.h"
#include "tests/support/twin_cases.h"

namespace {

using twin_cases::Fill;

using Widen = void (*)(const uint8_t*, uint8_t*, uint32_t);

// Both orders: blue first and red first.
void ExpectTwinWritesThePlainBytes(Widen WideningRoutines::*routine) {
  twin_cases::ForEveryCase(
      VectorWidening(), [routine](const WideningRoutines& fast, twin_cases::Size size, Fill fill, uint32_t seed) {
        const size_t inStride = size_t{2} * size.width;
        // A gap of sentinels after each row shows a write past its end.
        const size_t outStride = size_t{3} * size.width + twin_cases::kGuardBytes;
        const std::vector<uint8_t> in = twin_cases::Bytes(inStride * size.height, fill, seed);
        twin_cases::Guarded plain(outStride * size.height), vector(outStride * size.height);
        for (size_t row = 0; row < size.height; ++row) {
          (PlainWidening().*routine)(in.data() + row * inStride, plain.data() + row * outStride, size.width);
          (fast.*routine)(in.data() + row * inStride, vector.data() + row * outStride, size.width);
        }
        twin_cases::ExpectSame(plain, vector, twin_cases::Name(size, fill));
      });
}

TEST(WideningTwins, WidenRgb555RowWritesThePlainBytes) {
  ExpectTwinWritesThePlainBytes(&WideningRoutines::widenRgb555Row);
}

TEST(WideningTwins, WidenRgb555RowRedFirstWritesThePlainBytes) {
  ExpectTwinWritesThePlainBytes(&WideningRoutines::widenRgb555RowRedFirst);
}

// The two orders hold the same channels, the first and third swapped.
TEST(Widening, RedFirstSwapsBlueAndRed) {
  const uint8_t in[] = {0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0x21, 0x84};  // blue, green, red, mixed with bit 15
  uint8_t bgr[12] = {};
  uint8_t rgb[12] = {};
  PlainWidening().widenRgb555Row(in, bgr, 4);
  PlainWidening().widenRgb555RowRedFirst(in, rgb, 4);
  const uint8_t expectedBgr[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 8, 8, 8};
  EXPECT_TRUE(std::equal(bgr, bgr + 12, expectedBgr));
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(rgb[3 * x], bgr[3 * x + 2]);
    EXPECT_EQ(rgb[3 * x + 1], bgr[3 * x + 1]);
    EXPECT_EQ(rgb[3 * x + 2], bgr[3 * x]);
  }
}

}  // namespace
