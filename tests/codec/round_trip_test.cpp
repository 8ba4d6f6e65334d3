// Pictures through each encoder and back through its decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "codec/dib_pixels.h"
#include "codec/whole_frame.h"
#include "codec/yuv_to_rgb_tables.h"
#include "codec/zyuv_formats.h"
#include "tests/codec/decoder_test_support.h"

namespace {

constexpr uint8_t kSentinel = 0x88;
constexpr size_t kGuardBytes = 32;

// 0 up to 255 and back down, one step per unit.
uint8_t Triangle(unsigned t) {
  t %= 510;
  return static_cast<uint8_t>(t <= 255 ? t : 510 - t);
}

struct Bgr {
  uint8_t blue, green, red;
};

// Gentle ramps in all three channels with a hard-edged disc across them. A
// pixel depends on its position only, so a narrower picture is the left part
// of a wider one.
Bgr SceneColour(unsigned x, unsigned row) {
  const int dx = static_cast<int>(x) - 60, dy = static_cast<int>(row) - 50;
  if (dx * dx + dy * dy < 35 * 35) return {60, 40, 220};
  return {Triangle(3 * x + 2 * row + 100), Triangle(x + 3 * row), Triangle(2 * x + row)};
}

// A 24-bit bottom-up DIB: row 0 in memory is the bottom of the picture.
struct Picture {
  uint16_t width, height;
  std::vector<uint8_t> pixels;

  size_t Stride() const { return (3 * size_t{width} + 3) & ~size_t{3}; }
  Bgr At(unsigned x, unsigned memoryRow) const {
    const uint8_t* p = pixels.data() + memoryRow * Stride() + 3 * x;
    return {p[0], p[1], p[2]};
  }
};

Picture MakePicture(uint16_t width, uint16_t height) {
  Picture picture{width, height, {}};
  picture.pixels.assign(picture.Stride() * height, 0);
  for (unsigned memoryRow = 0; memoryRow < height; ++memoryRow) {
    for (unsigned x = 0; x < width; ++x) {
      const Bgr c = SceneColour(x, height - 1 - memoryRow);
      uint8_t* p = picture.pixels.data() + memoryRow * picture.Stride() + 3 * x;
      p[0] = c.blue;
      p[1] = c.green;
      p[2] = c.red;
    }
  }
  return picture;
}

std::vector<uint8_t> Encode(FormatVariant variant, const Picture& picture) {
  std::vector<uint8_t> frame(FrameBytesOccupied(variant, picture.width, picture.height));
  const RgbInput input{picture.pixels.data(), 24, picture.width, picture.height, nullptr};
  EncodeFrame(variant, input, picture.width, nullptr, frame.data(), PlainRoutines());
  return frame;
}

// The decoded bitmap inside sentinel guards, rows at the bitmap stride.
struct Decoded {
  uint16_t width, height;
  std::vector<uint8_t> bytes;

  size_t Stride() const { return BitmapStride16(width); }
  uint16_t Pixel(unsigned x, unsigned row) const {
    uint16_t pixel;
    std::memcpy(&pixel, bytes.data() + kGuardBytes + row * Stride() + 2 * x, sizeof pixel);
    return pixel;
  }
};

Decoded Decode(FormatVariant variant, const std::vector<uint8_t>& frame, uint16_t width, uint16_t height) {
  Decoded decoded{width, height, {}};
  decoded.bytes.assign(2 * kGuardBytes + decoded.Stride() * height, kSentinel);
  std::vector<uint16_t> words(UnpackBytes(width, height) / 2);
  DecodeFrame(variant, frame.data(), width, height, StandardYuvToRgbTable(), words.data(),
              decoded.bytes.data() + kGuardBytes, PlainRoutines());
  return decoded;
}

// Bytes outside the 4 x G decoded pixels of each row, and around the bitmap,
// must still hold the sentinel.
void ExpectOnlyWholeGroupsWritten(const Decoded& decoded) {
  const size_t rowsEnd = kGuardBytes + decoded.Stride() * decoded.height;
  const size_t writtenBytes = 2 * size_t{UnpackedRowWords(decoded.width)};
  for (size_t offset = 0; offset < decoded.bytes.size(); ++offset) {
    const bool written =
        offset >= kGuardBytes && offset < rowsEnd && (offset - kGuardBytes) % decoded.Stride() < writtenBytes;
    if (!written) {
      ASSERT_EQ(decoded.bytes[offset], kSentinel) << "byte " << offset;
    }
  }
}

// How a display widens a 5-bit channel back to 8 bits.
double Widened(unsigned channel5) { return static_cast<double>(channel5 << 3 | channel5 >> 2); }

// Over the decoded columns, all three channels, as the display would show them.
double Psnr(const Picture& picture, const Decoded& decoded) {
  const unsigned columns = UnpackedRowWords(picture.width);
  double squares = 0;
  for (unsigned row = 0; row < picture.height; ++row) {
    for (unsigned x = 0; x < columns; ++x) {
      const Bgr in = picture.At(x, row);
      const uint16_t out = decoded.Pixel(x, row);
      const double errors[3] = {Widened(out & 31u) - in.blue, Widened(out >> 5 & 31u) - in.green,
                                Widened(out >> 10 & 31u) - in.red};
      for (const double e : errors) squares += e * e;
    }
  }
  const double mean = squares / (3.0 * columns * picture.height);
  return 10 * std::log10(255.0 * 255.0 / mean);
}

struct VariantFloor {
  FormatVariant variant;
  double psnrFloor;  // dB, a little under what the scene measures
};

// Measured on this scene at the sizes below: Truncated and Packed 28.3 to
// 30.2 dB (the same pictures: the table takes Y, U and V bits 7-3 only, which
// both keep), Compressed 26.5 to 29.0 dB.
const VariantFloor kFloors[] = {
    {FormatVariant::Truncated, 27.5}, {FormatVariant::Packed, 27.5}, {FormatVariant::Compressed, 25.5}};

TEST(RoundTrip, PicturesComeBackNearTheInput) {
  struct Size {
    uint16_t width, height;
  };
  const Size sizes[] = {{320, 240}, {318, 97}, {321, 64}, {643, 31}};
  for (const VariantFloor& v : kFloors) {
    for (const Size& size : sizes) {
      SCOPED_TRACE(testing::Message() << VariantName(v.variant) << " " << size.width << " x " << size.height);
      const Picture picture = MakePicture(size.width, size.height);
      const Decoded decoded = Decode(v.variant, Encode(v.variant, picture), size.width, size.height);
      ExpectOnlyWholeGroupsWritten(decoded);
      EXPECT_GE(Psnr(picture, decoded), v.psnrFloor);
    }
  }
}

// The columns past the last whole group are neither coded nor decoded: a
// picture decodes to the same pixels as its left 4 x G columns alone.
TEST(RoundTrip, WidthsNotAMultipleOfFourDecodeTheirWholeGroupsOnly) {
  for (const VariantFloor& v : kFloors) {
    for (uint16_t width = 1; width <= 13; ++width) {
      for (const uint16_t height : {uint16_t{1}, uint16_t{2}, uint16_t{3}}) {
        SCOPED_TRACE(testing::Message() << VariantName(v.variant) << " " << width << " x " << height);
        const Picture picture = MakePicture(width, height);
        const Decoded decoded = Decode(v.variant, Encode(v.variant, picture), width, height);
        ExpectOnlyWholeGroupsWritten(decoded);
        const auto groupWidth = static_cast<uint16_t>(UnpackedRowWords(width));
        const Picture cropped = MakePicture(groupWidth, height);
        const Decoded whole = Decode(v.variant, Encode(v.variant, cropped), groupWidth, height);
        for (unsigned row = 0; row < height; ++row) {
          for (unsigned x = 0; x < groupWidth; ++x) {
            ASSERT_EQ(decoded.Pixel(x, row), whole.Pixel(x, row)) << "pixel " << x << " row " << row;
          }
        }
      }
    }
  }
}

}  // namespace
