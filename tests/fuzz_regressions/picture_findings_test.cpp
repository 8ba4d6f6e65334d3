// Picture files the fuzzers' findings showed the readers must refuse before
// they allocate: a few bytes that announce gigabytes of pixels.
#include <gtest/gtest.h>
#include <zlib.h>

#include "media/common/tool_error.h"
#include "media/image/png_file.h"

namespace {

// A real 1 x 1 PNG whose header (with its checksum mended) announces
// another size.
std::vector<uint8_t> PngAnnouncing(uint32_t width, uint32_t height) {
  std::vector<uint8_t> file = SerializePng(MakeBitmap(1, 1, 24));
  constexpr size_t kIhdrType = 12;  // after the signature and the chunk's length
  const auto storeBe32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  };
  storeBe32(kIhdrType + 4, width);
  storeBe32(kIhdrType + 8, height);
  const uLong crc = crc32(0, file.data() + kIhdrType, 4 + 13);
  storeBe32(kIhdrType + 4 + 13, static_cast<uint32_t>(crc));
  return file;
}

TEST(PictureFindings, APngTooShortForThePictureItAnnouncesIsRefused) {
  const struct {
    uint32_t width, height;
  } refused[] = {{65535, 65535}, {65535, 1000}, {1, 65535}};
  for (const auto& r : refused) {
    const std::vector<uint8_t> file = PngAnnouncing(r.width, r.height);
    EXPECT_THROW(ParsePng(file), FormatError) << r.width << "x" << r.height << " in " << file.size() << " bytes";
  }
  // A size the bytes could hold passes the check; the missing rows are damage.
  EXPECT_THROW(ParsePng(PngAnnouncing(64, 64)), FormatError);
  EXPECT_EQ(ParsePng(PngAnnouncing(1, 1)).pixels.size(), 4u);
}

}  // namespace
