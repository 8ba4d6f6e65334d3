// The inputs beyond the driver's three depths: 1 and 4-bit BMPs, 16-bit
// 5-6-5 and 5-5-5 BI_BITFIELDS, 32-bit BI_RGB and BI_BITFIELDS with alpha,
// as BMP files and AVI frames. Each is read as the same picture in a PNG
// (or the driver's own depth) is, and encodes to the same frames.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <functional>
#include <utility>

#include "cli/files/file_pattern.h"
#include "media/common/little_endian.h"
#include "media/image/bmp_file.h"
#include "media/image/picture_files.h"
#include "media/image/png_file.h"
#include "media/image/rgb24.h"
#include "tests/tools/test_bitmaps.h"
#include "tests/tools/tool_test.h"

namespace {

// Builds small pictures in seven pixel layouts, each paired with the bitmap that reading it must
// give. FormCases fills both sides pixel by pixel and MakeBmp wraps the stored side in file
// headers; the tests then parse those bytes directly, or run the encode command on them and
// compare the AVI frames. Some tests pick cases by their position in the list, so its order
// matters. The last test uses none of this and checks numbered input files with a gap.
constexpr uint16_t kWidth = 13;  // rows of every depth end in padding
constexpr uint16_t kHeight = 5;

struct Form {
  const char* name;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t headerSize;
  // Red, green, blue, alpha. A nonzero alpha mask is also what makes the parsing test expect the
  // translucent flag.
  std::array<uint32_t, 4> masks;
};

// A BMP file of `rows` (bottom-up, DIB padding) in the given form; palette
// entries for 1 to 8 bits.
std::vector<uint8_t> MakeBmp(const Form& form, const std::vector<uint8_t>& rows, const std::vector<uint8_t>& palette,
                             bool topDown = false) {
  std::vector<uint8_t> header(form.headerSize, 0);
  StoreLe32(header.data(), form.headerSize);
  StoreLe32(header.data() + 4, kWidth);
  // kHeight is promoted to int before the minus, so this stores -5 as 0xFFFFFFFB; a negative
  // height marks a top-down DIB.
  StoreLe32(header.data() + 8, topDown ? static_cast<uint32_t>(-kHeight) : kHeight);
  StoreLe16(header.data() + 12, 1);
  StoreLe16(header.data() + 14, form.bitCount);
  StoreLe32(header.data() + 16, form.compression);
  StoreLe32(header.data() + 32, static_cast<uint32_t>(palette.size() / 4));
  std::vector<uint8_t> masks;
  if (form.compression == 3) {
    for (size_t i = 0; i < 4; ++i) {
      // A 56-byte header has room for all four masks, the last ending at 40 + 12 + 4 = 56. A
      // 40-byte one has room for none, so red, green and blue follow it as 12 separate bytes and
      // the alpha mask is dropped.
      if (40 + 4 * i + 4 <= form.headerSize) {
        StoreLe32(header.data() + 40 + 4 * i, form.masks[i]);
      } else if (form.headerSize == 40 && i < 3) {
        AppendLe32(masks, form.masks[i]);
      }
    }
  }
  std::vector<uint8_t> file = {'B', 'M'};
  // Pixels start after the 14-byte file header and everything before them: 14 + 40 + 12 + 0 = 66
  // for 5-6-5, 14 + 40 + 0 + 64 = 118 for 4-bit.
  const uint32_t offset = static_cast<uint32_t>(14 + header.size() + masks.size() + palette.size());
  AppendLe32(file, offset + static_cast<uint32_t>(rows.size()));
  AppendLe32(file, 0);
  AppendLe32(file, offset);
  // The braced list needs one pointer type; palette is already const, so as_const brings the two
  // local vectors into line with it.
  for (const std::vector<uint8_t>* part : {&std::as_const(header), &std::as_const(masks), &palette}) {
    file.insert(file.end(), part->begin(), part->end());
  }
  // The same picture is stored with its rows reversed, so one expected bitmap serves both
  // directions. The unsigned counter is tested before it is decremented, giving rows 4 down to 0
  // without wrapping.
  if (topDown) {
    const size_t stride = rows.size() / kHeight;
    for (size_t row = kHeight; row-- > 0;) {
      file.insert(file.end(), rows.begin() + static_cast<ptrdiff_t>(row * stride),
                  rows.begin() + static_cast<ptrdiff_t>((row + 1) * stride));
    }
  } else {
    file.insert(file.end(), rows.begin(), rows.end());
  }
  return file;
}

// Adding 127 rounds the division to the nearest value: colour 100 at alpha 60 over 16 gives (6000
// + 3120 + 127) / 255 = 36, where plain truncation would give 35. The arithmetic is done in int,
// so the products don't overflow.
uint8_t Over(uint8_t colour, uint8_t alpha, uint8_t background) {
  return static_cast<uint8_t>((colour * alpha + background * (255 - alpha) + 127) / 255);
}

// One form's pixels and the picture they must read as.
struct FormCase {
  Form form;
  // Bottom-up and padded as in a DIB; MakeBmp does any reversing.
  std::vector<uint8_t> rows;
  std::vector<uint8_t> palette;
  Bitmap expected;  // 8, 16 or 24-bit
};

std::vector<FormCase> FormCases(Rgb background) {
  const Bitmap reference = PatternBitmap(kWidth, kHeight, 24);
  const auto refPixel = [&](uint32_t x, uint32_t y, int channel) {
    return reference.pixels[y * DibRowBytes(kWidth, 24) + 3 * x + static_cast<uint32_t>(channel)];
  };
  std::vector<FormCase> cases;
  const auto add = [&](Form form, uint16_t outBits,
                       const std::function<void(uint32_t, uint32_t, uint8_t*, uint8_t*)>& pixel,
                       std::vector<uint8_t> palette = {}) {
    FormCase c{form, std::vector<uint8_t>(DibRowBytes(kWidth, form.bitCount) * kHeight, 0), palette,
               MakeBitmap(kWidth, kHeight, outBits)};
    if (outBits == 8) std::copy(palette.begin(), palette.end(), c.expected.colourTable.begin());
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        pixel(x, y, c.rows.data() + y * DibRowBytes(kWidth, form.bitCount),
              c.expected.pixels.data() + y * DibRowBytes(kWidth, outBits));
      }
    }
    cases.push_back(std::move(c));
  };
  const auto copyRef = [&](uint32_t x, uint32_t y, uint8_t* out) {
    for (int ch = 0; ch < 3; ++ch) out[3 * x + static_cast<uint32_t>(ch)] = refPixel(x, y, ch);
  };
  add({"32-bit BI_RGB", 32, 0, 40, {}}, 24, [&](uint32_t x, uint32_t y, uint8_t* in, uint8_t* out) {
    for (int ch = 0; ch < 3; ++ch) in[4 * x + static_cast<uint32_t>(ch)] = refPixel(x, y, ch);
    in[4 * x + 3] = 0x5A;  // unused in BI_RGB
    copyRef(x, y, out);
  });
  add({"32-bit BI_BITFIELDS 8-8-8-8 with alpha", 32, 3, 56, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}}, 24,
      [&](uint32_t x, uint32_t y, uint8_t* in, uint8_t* out) {
        const auto alpha = static_cast<uint8_t>(x * 20);
        for (int ch = 0; ch < 3; ++ch) in[4 * x + static_cast<uint32_t>(ch)] = refPixel(x, y, ch);
        in[4 * x + 3] = alpha;
        out[3 * x] = Over(refPixel(x, y, 0), alpha, background.blue);
        out[3 * x + 1] = Over(refPixel(x, y, 1), alpha, background.green);
        out[3 * x + 2] = Over(refPixel(x, y, 2), alpha, background.red);
      });
  add({"32-bit BI_BITFIELDS R-G-B-x, masks after the header", 32, 3, 40, {0xFF, 0xFF00, 0xFF0000, 0}}, 24,
      [&](uint32_t x, uint32_t y, uint8_t* in, uint8_t* out) {
        for (int ch = 0; ch < 3; ++ch) in[4 * x + 2 - static_cast<uint32_t>(ch)] = refPixel(x, y, ch);
        copyRef(x, y, out);
      });
  add({"16-bit BI_BITFIELDS 5-6-5", 16, 3, 40, {0xF800, 0x07E0, 0x001F, 0}}, 24,
      [&](uint32_t x, uint32_t y, uint8_t* in, uint8_t* out) {
        const auto v = static_cast<uint16_t>(x * 4099 + y * 7919);
        StoreLe16(in + 2 * x, v);
        const uint32_t r = v >> 11, g = v >> 5 & 63, b = v & 31;
        out[3 * x] = static_cast<uint8_t>(b << 3 | b >> 2);
        out[3 * x + 1] = static_cast<uint8_t>(g << 2 | g >> 4);
        out[3 * x + 2] = static_cast<uint8_t>(r << 3 | r >> 2);
      });
  add({"16-bit BI_BITFIELDS 5-5-5", 16, 3, 40, {0x7C00, 0x03E0, 0x001F, 0}}, 16,
      [&](uint32_t x, uint32_t y, uint8_t* in, uint8_t* out) {
        const auto v = static_cast<uint16_t>((x * 4099 + y * 7919) & 0x7FFF);
        StoreLe16(in + 2 * x, v);
        StoreLe16(out + 2 * x, v);
      });
  std::vector<uint8_t> palette16(16 * 4), palette2 = {10, 20, 30, 0, 200, 150, 100, 0};
  for (size_t i = 0; i < palette16.size(); ++i) palette16[i] = static_cast<uint8_t>(i * 13 + 5);
  add(
      {"4-bit", 4, 0, 40, {}}, 8,
      [&](uint32_t x, uint32_t y, uint8_t* in, uint8_t* out) {
        const auto index = static_cast<uint8_t>((x * 3 + y * 5) % 16);
        in[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
        out[x] = index;
      },
      palette16);
  add(
      {"1-bit", 1, 0, 40, {}}, 8,
      [&](uint32_t x, uint32_t y, uint8_t* in, uint8_t* out) {
        const auto index = static_cast<uint8_t>((x + y * 3) % 3 == 0);
        in[x / 8] |= static_cast<uint8_t>(index << (7 - x % 8));
        out[x] = index;
      },
      palette2);
  return cases;
}

TEST(PictureInputs, EveryFormReadsAsThePictureItHolds) {
  const Rgb background{0x10, 0x20, 0x30};
  for (const FormCase& c : FormCases(background)) {
    for (const bool topDown : {false, true}) {
      const std::string name = std::string(c.form.name) + (topDown ? ", top-down" : "");
      bool translucent = false;
      const Bitmap read = ParseBmp(MakeBmp(c.form, c.rows, c.palette, topDown), background, &translucent);
      EXPECT_EQ(read.bitCount, c.expected.bitCount) << name;
      // Compares whole rows, padding included. The top-down file must give the same bottom-up
      // bitmap.
      EXPECT_EQ(read.pixels, c.expected.pixels) << name;
      EXPECT_EQ(read.colourTable, c.expected.colourTable) << name;
      EXPECT_EQ(translucent, c.form.masks[3] != 0) << name;
    }
  }
}

class PictureInputsTest : public ToolTest {
 protected:
  // Each call overwrites out.avi, hence --force, and returns the frames by value, so results of
  // two calls can be compared. A given err is replaced, not appended to.
  std::vector<std::vector<uint8_t>> Encode(const std::string& input, std::vector<std::string> more = {},
                                           std::string* err = nullptr) {
    std::vector<std::string> args = {"encode", input, "-o", File("out.avi"), "--force"};
    args.insert(args.end(), more.begin(), more.end());
    const ToolRun run = RunWith(args);
    EXPECT_EQ(run.status, 0) << CommandText(args) << run.err;
    if (err != nullptr) *err = run.err;
    return ReadAvi(File("out.avi")).frames;
  }
};

// Through the tool, each BMP form encodes as a PNG of the same picture does
// (the 8 and 16-bit results as BMPs of the driver's own depths).
TEST_F(PictureInputsTest, EachFormEncodesAsTheSamePictureAsPngDoes) {
  // No --background is passed here, so the empty colour has to agree with the tool's default,
  // which the alpha test sees reported as black.
  for (const FormCase& c : FormCases({})) {
    WriteFileAtomically(File("form.bmp"), MakeBmp(c.form, c.rows, c.palette));
    WritePicture(File(c.expected.bitCount == 24 ? "same.png" : "same.bmp"), c.expected);
    const auto expected = Encode(File(c.expected.bitCount == 24 ? "same.png" : "same.bmp"));
    EXPECT_EQ(Encode(File("form.bmp")), expected) << c.form.name;
  }
}

TEST_F(PictureInputsTest, AlphaIsComposedOverTheBackgroundAndSaidOnce) {
  const Rgb background{0xFF, 0x80, 0x00};
  // Index 1 is the 8-8-8-8 form, the only one with an alpha mask.
  const FormCase alpha = FormCases(background)[1];
  std::filesystem::create_directory(File("pictures"));
  for (int i = 0; i < 3; ++i) {
    WriteFileAtomically(File("pictures/" + std::to_string(i) + ".bmp"), MakeBmp(alpha.form, alpha.rows, {}));
  }
  WritePicture(File("composed.png"), alpha.expected);
  bool translucent = false;
  EXPECT_EQ(ReadPicture(File("pictures/0.bmp"), background, &translucent).pixels, alpha.expected.pixels);
  std::string err;
  const auto frames = Encode(File("pictures"), {"--background", "ff8000"}, &err);
  // The whole of stderr is compared, so a second notice for the other two pictures would fail.
  EXPECT_EQ(err, "vavirave: " + File("pictures") +
                     ": pictures with alpha composed over ff8000 (--background RRGGBB picks the colour)\n");
  const auto expected = Encode(File("composed.png"));
  ASSERT_EQ(frames.size(), 3u);
  for (const auto& frame : frames) EXPECT_EQ(frame, expected.front());

  // A PNG with an alpha channel says so too; one without says nothing.
  std::vector<uint8_t> rgba(4 * 8 * 4, 0x80);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 8;
  image.height = 4;
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  // The first call only measures; the second writes into a buffer of that size and updates it to
  // the bytes used. A row stride of 0 means tightly packed rows.
  ASSERT_TRUE(png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr));
  std::vector<uint8_t> png(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr));
  png.resize(size);
  WriteFileAtomically(File("alpha.png"), png);
  Encode(File("alpha.png"), {}, &err);
  EXPECT_EQ(err, "vavirave: " + File("alpha.png") +
                     ": pictures with alpha composed over black (--background RRGGBB picks the colour)\n");
  Encode(File("composed.png"), {}, &err);
  EXPECT_EQ(err, "");
  // The option takes hex digits, not colour names, and a bad value is a usage error with status 2.
  EXPECT_EQ(RunWith({"encode", File("alpha.png"), "-o", File("x.avi"), "--background", "red"}).status, 2);
}

// 32-bit and 5-6-5 AVI frames encode as the same pictures at 24 bits do.
TEST_F(PictureInputsTest, ThirtyTwoBitAndBitfieldAviFramesAreConverted) {
  const std::vector<FormCase> cases = FormCases({});
  // Forms 0 and 3 are 32-bit BI_RGB and 16-bit 5-6-5.
  for (const size_t which : {0u, 3u}) {
    const FormCase& c = cases[which];
    VideoStreamFormat format;
    format.header.biWidth = kWidth;
    format.header.biHeight = kHeight;
    format.header.biBitCount = c.form.bitCount;
    format.header.biCompression = c.form.compression;
    if (c.form.compression == 3) {
      // In an AVI the three masks follow the 40-byte header, where a palette would be.
      for (size_t i = 0; i < 3; ++i) AppendLe32(format.colourTable, c.form.masks[i]);
    }
    WriteAvi(File("deep.avi"), format, {c.rows, c.rows});
    WriteRgbAvi(File("same.avi"), {c.expected, c.expected});
    EXPECT_EQ(Encode(File("deep.avi")), Encode(File("same.avi"))) << c.form.name;
  }
}

TEST_F(PictureInputsTest, NumberedPicturesWithAGapNameTheMissingOne) {
  const std::vector<Bitmap> clip = TestClip(8, 4, 5);
  for (const size_t i : {0u, 1u, 2u, 4u}) WritePicture(File(PatternFileName({"p", ".bmp", 0}, i)), clip[i]);
  // Were this file counted, --allow-gaps below would give five frames instead of four.
  WritePicture(File("p007.bmp"), clip[3]);  // not a name "p%d.bmp" makes
  const ToolRun gap = RunWith({"encode", File("p%d.bmp"), "-o", File("out.avi")});
  EXPECT_EQ(gap.status, 1);
  EXPECT_EQ(gap.err, "vavirave: " + File("p3.bmp") + ": missing: the pictures go on from " + File("p4.bmp") +
                         " (--allow-gaps takes them in order)\n");
  EXPECT_FALSE(std::filesystem::exists(File("out.avi")));
  const auto frames = Encode(File("p%d.bmp"), {"--allow-gaps"});
  ASSERT_EQ(frames.size(), 4u);
  // The fourth frame must be p4, showing that the gap is closed up and not filled.
  EXPECT_EQ(frames[3], Encode(File("p4.bmp")).front());
}

}  // namespace
