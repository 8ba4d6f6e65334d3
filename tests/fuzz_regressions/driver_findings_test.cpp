// Inputs the fuzzers found that made the driver write past a correct
// caller's buffers, each shrunk to the fields that matter.
#include <cstring>

#include "tests/config/config_fixture.h"
#include "tests/driver/driver_fixture.h"

namespace {

constexpr uint8_t kSentinel = 0x88;

BITMAPINFOHEADER Header(DWORD size, LONG width, LONG height, WORD bitCount, DWORD compression, DWORD clrUsed = 0) {
  return {size, width, height, 1, bitCount, compression, 0, 0, 0, clrUsed, 0};
}

// A picture size and what the driver answers for it.
struct PictureSizeCase {
  const char* name;
  LONG width, height;
  LRESULT expected;
};

// The format sizes are answered in 16 bits: a header (and colour table) that
// does not fit would be copied into the smaller block the answer asks for.
TEST_F(DriverTest, HeadersLongerThanTheFormatSizeCanStateAreRefused) {
  vfw::Compressor* ic = OpenCodec();
  const struct {
    const char* name;
    bool compress;
    BITMAPINFOHEADER header;
    LRESULT expected;
  } cases[] = {
      {"compress, 41-byte header", true, Header(41, 16, 4, 24, BI_RGB), 41},
      {"compress, 0x7FFF-byte header", true, Header(0x7FFF, 16, 4, 24, BI_RGB), 0x7FFF},
      {"compress, 0x8000-byte header", true, Header(0x8000, 16, 4, 24, BI_RGB), ICERR_BADFORMAT},
      {"compress, 0x10028-byte header (answered as 40)", true, Header(0x10028, 16, 4, 24, BI_RGB), ICERR_BADFORMAT},
      {"decompress, table up to 0xFFFF", false, Header(40, 16, 4, 16, kFourccZyuv, 16373), 65532},
      {"decompress, table wrapping to 0", false, Header(40, 16, 4, 16, kFourccZyuv, 0x3FF6), ICERR_BADFORMAT},
      {"decompress, table wrapping to 36", false, Header(40, 16, 4, 16, kFourccZyuv, 0x40000000 - 1), ICERR_BADFORMAT},
  };
  for (const auto& c : cases) {
    // The caller's block holds all that the header announces.
    std::vector<uint8_t> input(c.header.biSize + 4 * size_t{c.compress ? 0 : (c.header.biClrUsed & 0xFFFF)});
    std::memcpy(input.data(), &c.header, sizeof c.header);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(input.data());
    const LRESULT size =
        c.compress ? vfw::ICCompressGetFormatSize(ic, header) : vfw::ICDecompressGetFormatSize(ic, header);
    EXPECT_EQ(size, c.expected) << c.name;
    if (size <= 0) continue;
    std::vector<uint8_t> output(static_cast<size_t>(size));
    auto* proposed = reinterpret_cast<BITMAPINFOHEADER*>(output.data());
    EXPECT_EQ(
        c.compress ? vfw::ICCompressGetFormat(ic, header, proposed) : vfw::ICDecompressGetFormat(ic, header, proposed),
        ICERR_OK)
        << c.name;
  }
  vfw::ICClose(ic);
}

// The decoders take the low 16 bits of the sizes; the caller holds the bitmap
// GetFormat proposes in 32 bits. Sizes where the two part are refused.
TEST_F(DriverTest, FrameSizesTheProposedBitmapCannotHoldAreRefused) {
  vfw::Compressor* ic = OpenCodec();
  const PictureSizeCase cases[] = {
      {"width -1 (decoded as 65535, proposed as 0 bytes)", -1, 1, ICERR_BADFORMAT},
      {"height -1", 16, -1, ICERR_BADFORMAT},
      {"width past 16 bits", 0x10004, 2, ICERR_BADFORMAT},
      {"height past 16 bits", 16, 0x10000, ICERR_BADFORMAT},
      {"bitmap past 32 bits", 65535, 32769, ICERR_BADFORMAT},
      {"largest bitmap within 32 bits", 65535, 32767, ICERR_OK},
      {"no pixels", 0, 0, ICERR_OK},
  };
  for (const auto& c : cases) {
    BITMAPINFOHEADER input = Header(40, c.width, c.height, 16, kFourccZyuv);
    EXPECT_EQ(vfw::ICDecompressQuery(ic, &input, nullptr), c.expected) << c.name;
    BITMAPINFOHEADER output{};
    EXPECT_EQ(vfw::ICDecompressGetFormat(ic, &input, &output), c.expected) << c.name;
  }
  vfw::ICClose(ic);
}

// The encoders take the low 16 bits of the sizes and count the staging
// buffer in 32 bits: pictures past either are refused, not coded as another
// picture into a buffer whose size wrapped.
TEST_F(DriverTest, PicturesTheEncodersCannotCountAreRefused) {
  vfw::Compressor* ic = OpenCodec();
  const PictureSizeCase cases[] = {
      {"width past 16 bits (coded as 4)", 0x10004, 2, ICERR_BADFORMAT},
      {"height past 16 bits (coded as 1)", 16, 0x10001, ICERR_BADFORMAT},
      {"staging buffer wrapping to 65516 bytes", 65532, 21847, ICERR_BADFORMAT},
      {"largest staging buffer", 65532, 10922, ICERR_OK},
      {"widest picture", 65535, 1, ICERR_OK},
  };
  for (const auto& c : cases) {
    BITMAPINFOHEADER input = Header(40, c.width, c.height, 24, BI_RGB);
    EXPECT_EQ(vfw::ICCompressQuery(ic, &input, nullptr), c.expected) << c.name;
    if (c.expected != ICERR_OK) continue;
    BITMAPINFOHEADER output{};
    ASSERT_EQ(vfw::ICCompressGetFormat(ic, &input, &output), ICERR_OK) << c.name;
    EXPECT_GT(vfw::ICCompressGetSize(ic, &input, &output), 0) << c.name << ": the size must not wrap";
  }
  vfw::ICClose(ic);
}

// The caller sized its frame buffer under the variant in force when the
// sequence began; a change made in the Configure dialog meanwhile waits for
// the next sequence instead of writing a larger frame into that buffer.
TEST_F(DriverTest, ASequenceKeepsTheVariantItBeganWith) {
  UseVariant(2);
  ScriptedUser user;
  user.Then([](hosted::DialogSession& d) {
    d.Click(202);  // Packed: twice the bytes of Compressed
    d.Click(IDOK);
  });
  vfw::Compressor* ic = OpenCodec();
  RgbFrame frame(64, 8, 24);
  BITMAPINFOHEADER format{};
  ASSERT_EQ(vfw::ICCompressGetFormat(ic, frame.Header(), &format), ICERR_OK);
  const auto size = static_cast<size_t>(vfw::ICCompressGetSize(ic, frame.Header(), &format));
  ASSERT_EQ(vfw::ICCompressBegin(ic, frame.Header(), &format), ICERR_OK);
  ASSERT_EQ(vfw::ICConfigure(ic, 0), 1);

  std::vector<uint8_t> out(size + 64, kSentinel);
  ASSERT_EQ(vfw::ICCompress(ic, 0, &format, out.data(), frame.Header(), frame.pixels.data(), nullptr, nullptr, 0, 0, 0,
                            nullptr, nullptr),
            ICERR_OK);
  EXPECT_EQ(format.biBitCount, kBitCountCompressed);
  EXPECT_EQ(format.biSizeImage, size);
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + static_cast<long>(size), out.end()), std::vector<uint8_t>(64, kSentinel))
      << "written past the buffer asked for";
  ASSERT_EQ(vfw::ICCompressEnd(ic), ICERR_OK);

  // The next sequence takes the new variant.
  ASSERT_EQ(vfw::ICCompressGetFormat(ic, frame.Header(), &format), ICERR_OK);
  EXPECT_EQ(format.biBitCount, kBitCountPacked);
  std::vector<uint8_t> packed(static_cast<size_t>(vfw::ICCompressGetSize(ic, frame.Header(), &format)));
  ASSERT_EQ(vfw::ICCompress(ic, 0, &format, packed.data(), frame.Header(), frame.pixels.data(), nullptr, nullptr, 0, 0,
                            0, nullptr, nullptr),
            ICERR_OK);
  EXPECT_EQ(format.biBitCount, kBitCountPacked);
  vfw::ICClose(ic);
}

}  // namespace
