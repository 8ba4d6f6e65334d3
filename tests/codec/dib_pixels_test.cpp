/*
 * Checks the padded row length in bytes against a table of hand-worked widths and pixel sizes.
 */
#include "codec/dib_pixels.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace {

TEST(DibStride, PadsRowsToFourBytes) {
  struct StrideCase {
    uint16_t width;
    unsigned bytesPerPixel;
    size_t stride;
  };
  // 65535 pixels of 3 bytes make 196605, padded to 196608: more than 16 bits hold.
  const StrideCase cases[] = {{6, 1, 8},  {6, 3, 20}, {10, 3, 32}, {5, 2, 12},        {4, 2, 8},
                              {4, 3, 12}, {1, 1, 4},  {0, 3, 0},   {65535, 3, 196608}};
  for (const StrideCase& c : cases) {
    EXPECT_EQ(DibStride(c.width, c.bytesPerPixel), c.stride) << c.width << " pixels of " << c.bytesPerPixel << " bytes";
  }
}

}  // namespace
