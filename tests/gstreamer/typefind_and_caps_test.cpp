// What the typefinder claims from a file's first bytes, and the caps the
// demuxer gives the decoder, read back as the decoder reads them.
#include <gtest/gtest.h>

#include "gstreamer/caps/zyuv_caps.h"
#include "gstreamer/typefind/avi_typefind.h"
#include "tests/gstreamer/gst_test.h"

namespace {

// Checks the two steps that tell the decoder what a stream holds: VideoCompression finds the
// video's compression code in the leading bytes of an AVI, and ZyuvStreamCaps turns a stream
// format into caps from which ZyuvFormatFromCaps rebuilds the bitmap header. The first test cuts
// real files shorter and shorter, the second makes the round trip in memory, and neither runs a
// pipeline.
class GstTypefindTest : public GstTest {};

TEST_F(GstTypefindTest, OnlyZyuvAndZudaVideoIsClaimedFromTheFirstBytes) {
  const std::string zyuv = MakeZyuvFile("clip", FormatVariant::Packed, 16, 8, 2);
  const std::string zuda = MakeZyuvFile("clip", FormatVariant::Compressed, 16, 8, 2, true);
  const std::string plain = File("plain.avi");
  WriteRgbAvi(plain, TestClip(16, 8, 2));
  struct Case {
    std::string path;
    std::optional<uint32_t> compression;
  };
  // The plain file is expected to give kBiRgb rather than no value, so VideoCompression reports
  // the code it finds and leaves the choice of codec to its caller.
  for (const Case& c : {Case{zyuv, kFourccZyuv}, Case{zuda, kFourccZuda}, Case{plain, kBiRgb}}) {
    SCOPED_TRACE(c.path);
    std::vector<uint8_t> bytes = ReadFileBytes(c.path);
    EXPECT_EQ(VideoCompression(bytes), c.compression);
    // The format lies within the first few hundred bytes: that is all a
    // typefinder of piped data may see.
    bytes.resize(FindId(bytes, kStrfId) + kChunkHeaderBytes + 20);
    EXPECT_EQ(VideoCompression(bytes), c.compression);
    // The code takes bytes 16 to 19 of the bitmap header, so 20 bytes just hold it and 19 must
    // give no value, not a partly read code.
    bytes.resize(bytes.size() - 1);
    EXPECT_EQ(VideoCompression(bytes), std::nullopt);
  }
  EXPECT_EQ(VideoCompression(std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}), std::nullopt);
}

TEST_F(GstTypefindTest, TheStreamCapsCarryWhatTheDecoderNeeds) {
  VideoStreamFormat format;
  format.header.biWidth = 322;
  format.header.biHeight = 10;
  format.header.biBitCount = 21;
  format.header.biCompression = kFourccZuda;
  for (const bool colourTable : {false, true}) {
    SCOPED_TRACE(colourTable ? "with a colour table" : "without");
    format.colourTable = colourTable ? std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0} : std::vector<uint8_t>{};
    GstCaps* caps = ZyuvStreamCaps(format, {30000, 1001});
    const GstStructure* fields = gst_caps_get_structure(caps, 0);
    // No variant is set above; it has to follow from the header fields.
    EXPECT_STREQ(gst_structure_get_string(fields, "variant"), "packed");
    gint num = 0;
    gint den = 0;
    EXPECT_TRUE(gst_structure_get_fraction(fields, "framerate", &num, &den));
    EXPECT_EQ(num, 30000);
    EXPECT_EQ(den, 1001);
    const GValue* palette = gst_structure_get_value(fields, "palette_data");
    // Without a colour table the field must be missing altogether, not present and empty.
    EXPECT_EQ(palette != nullptr, colourTable);
    if (palette != nullptr) {
      // The buffer is borrowed from the caps, so it is not released here and must be read before
      // the caps are.
      GstBuffer* buffer = gst_value_get_buffer(palette);
      std::vector<uint8_t> bytes(gst_buffer_get_size(buffer));
      gst_buffer_extract(buffer, 0, bytes.data(), bytes.size());
      EXPECT_EQ(bytes, format.colourTable);
    }
    BitmapInfoHeader back;
    std::string why;
    EXPECT_TRUE(ZyuvFormatFromCaps(caps, back, why)) << why;
    EXPECT_EQ(back.biWidth, 322);
    EXPECT_EQ(back.biHeight, 10);
    EXPECT_EQ(back.biBitCount, 21);
    EXPECT_EQ(back.biCompression, kFourccZuda);
    gst_caps_unref(caps);
  }
  GstCaps* bare = gst_caps_new_simple(kZyuvMediaType, "width", G_TYPE_INT, 8, "height", G_TYPE_INT, 8, nullptr);
  BitmapInfoHeader back;
  std::string why;
  // Only bpp is missing, yet the message names all three required fields.
  EXPECT_FALSE(ZyuvFormatFromCaps(bare, back, why));
  EXPECT_EQ(why, "caps without width, height or bpp");
  gst_caps_unref(bare);
}

}  // namespace
