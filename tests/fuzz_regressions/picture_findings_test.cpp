// Picture files the fuzzers' findings showed the readers must refuse before
// they allocate: a few bytes that announce gigabytes of pixels.
#include <gtest/gtest.h>

#include "media/common/tool_error.h"
#include "media/image/png_file.h"
#include "tests/support/png_announcing.h"

namespace {

TEST(PictureFindings, APngTooShortForThePictureItAnnouncesIsRefused) {
  const struct { uint32_t width, height; } refused[] = {{65535, 65535}, {65535, 1000}, {1, 65535}};
  for (const auto& r : refused) {
    const std::vector<uint8_t> file = PngAnnouncing(r.width, r.height);
    EXPECT_THROW(ParsePng(file), FormatError) << r.width << "x" << r.height << " in " << file.size() << " bytes";
  }
  // A size the bytes could hold passes the check; the missing rows are damage.
  EXPECT_THROW(ParsePng(PngAnnouncing(64, 64)), FormatError);
  EXPECT_EQ(ParsePng(PngAnnouncing(1, 1)).pixels.size(), 4u);
}

}  // namespace
