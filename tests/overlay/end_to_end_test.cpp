// Playback through the overlay on the simulated PC, as a program does it:
// a zyuv clip of each variant and an RGB clip of each depth, drawn with
// ICDrawBegin and ICDraw on every display mode. The keyed window must show
// the picture the VGA path gives for the same frame, to within the formats'
// precision, and the rest of the screen must stay as it was.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/screenshot.h"
#include "tests/overlay/overlay_fixture.h"

namespace overlay_test {
namespace {

constexpr LONG kWidth = 96;
constexpr LONG kHeight = 64;
constexpr int kLeft = kClient.x + 10;  // where Begin puts the destination on the screen
constexpr int kTop = kClient.y + 20;

machine::Rgb8 Widen555(unsigned word) {
  const auto widen = [](unsigned v) { return static_cast<uint8_t>(v << 3 | v >> 2); };
  return {widen(word >> 10 & 31), widen(word >> 5 & 31), widen(word & 31)};
}

// A picture with smooth ramps and a few hard edges, as a 24-bit DIB.
Frame Picture() {
  Frame frame(BI_RGB, 24, kWidth, kHeight);
  const size_t stride = (kWidth * 3 + 3) & ~3;
  for (LONG y = 0; y < kHeight; ++y) {
    uint8_t* row = frame.data.data() + (kHeight - 1 - y) * stride;
    for (LONG x = 0; x < kWidth; ++x) {
      const bool bar = (x / 24) % 2 == 1 && y > 40;
      row[3 * x + 0] = static_cast<uint8_t>(bar ? 230 : 200 - x - y);  // blue
      row[3 * x + 1] = static_cast<uint8_t>(bar ? 40 : 30 + 3 * y);    // green
      row[3 * x + 2] = static_cast<uint8_t>(bar ? 250 : 40 + 2 * x);   // red
    }
  }
  return frame;
}

// The picture as the VGA path shows it, rows top to bottom.
struct Reference {
  std::vector<machine::Rgb8> pixels;
  machine::Rgb8 At(int x, int y) const { return pixels[size_t(y) * kWidth + size_t(x)]; }
};

// An RGB frame is shown as it is: its own colours.
Reference RgbReference(Frame& frame) {
  Reference r;
  const WORD bits = frame.Header()->biBitCount;
  const size_t stride = ((kWidth * bits + 31) / 32) * 4;
  for (LONG y = 0; y < kHeight; ++y) {
    const uint8_t* row = frame.data.data() + (kHeight - 1 - y) * stride;
    for (LONG x = 0; x < kWidth; ++x) {
      const uint8_t* p = row + x * (bits / 8);
      switch (bits) {
        case 8: {
          const RGBQUAD q = frame.format.colours[*p];
          r.pixels.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue});
          break;
        }
        case 16: r.pixels.push_back(Widen555(p[0] | p[1] << 8)); break;
        default: r.pixels.push_back({p[2], p[1], p[0]}); break;
      }
    }
  }
  return r;
}

// How closely the keyed area shows the reference: PSNR over the three
// channels, and the largest difference of one channel.
struct Agreement {
  double psnr = 0;
  int largestDifference = 0;
};

Agreement Compare(const machine::Image& shot, const Reference& reference) {
  Agreement agreement;
  double squares = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const machine::Rgb8 a = shot.At(kLeft + x, kTop + y);
      const machine::Rgb8 b = reference.At(x, y);
      const int differences[] = {a.red - b.red, a.green - b.green, a.blue - b.blue};
      for (const int d : differences) {
        squares += d * d;
        agreement.largestDifference = std::max(agreement.largestDifference, std::abs(d));
      }
    }
  }
  const double mse = squares / (3.0 * kWidth * kHeight);
  agreement.psnr = mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
  return agreement;
}

// The first pixel outside the destination rectangle that differs, or "".
std::string ChangedOutsideTheWindow(const machine::Image& before, const machine::Image& after) {
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      const bool inside = x >= kLeft && x < kLeft + kWidth && y >= kTop && y < kTop + kHeight;
      if (!inside && after.At(x, y) != before.At(x, y)) return std::to_string(x) + "," + std::to_string(y);
    }
  }
  return "";
}

const machine::DisplayMode kDisplays[] = {
    machine::DisplayMode::Palette4, machine::DisplayMode::Palette8, machine::DisplayMode::Rgb555,
    machine::DisplayMode::Rgb565,   machine::DisplayMode::Rgb664,   machine::DisplayMode::Rgb24,
    machine::DisplayMode::Rgb32,
};

class EndToEndTest : public OverlayTest {
 protected:
  // Plays one frame through the overlay on every display; the keyed area
  // must agree with the reference as closely as `least` says.
  void PlayOnEveryDisplay(Frame& frame, const Reference& reference, Agreement least, const std::string& name) {
    Agreement agreement;
    for (const machine::DisplayMode mode : kDisplays) {
      SCOPED_TRACE(::testing::Message() << name << " on display mode " << static_cast<int>(mode));
      FitDisplay(mode);
      const machine::Image before = machine::Screenshot(*pc_);
      vfw::Compressor* ic = OpenDraw();
      EXPECT_EQ(vfw::ICDrawQuery(ic, frame.Header()), ICERR_OK);
      EXPECT_EQ(Begin(ic, frame), ICERR_OK);
      EXPECT_EQ(DrawFrame(ic, frame), ICERR_OK);
      const machine::Image shot = machine::Screenshot(*pc_);
      agreement = Compare(shot, reference);
      EXPECT_GE(agreement.psnr, least.psnr);
      EXPECT_LE(agreement.largestDifference, least.largestDifference);
      EXPECT_EQ(ChangedOutsideTheWindow(before, shot), "");
      EXPECT_EQ(pc_->faults.faults, std::vector<machine::MachineFault>{});
      if (mode == machine::DisplayMode::Rgb24) {
        std::string error;
        EXPECT_TRUE(machine::SaveScreenshot(*pc_, (windowsDirectory_.Path() / (name + ".png")).string(), error))
            << error;
      }
      EXPECT_EQ(vfw::ICDrawEnd(ic), ICERR_OK);
      Close(ic);
    }
    std::printf("[ overlay  ] %-10s against the VGA path: PSNR %.1f dB, largest difference %d\n", name.c_str(),
                agreement.psnr, agreement.largestDifference);
  }
};

TEST_F(EndToEndTest, ZyuvClipsOfEachVariantShowWhatTheVgaPathShows) {
  const char* names[] = {"Truncated", "Packed", "Compressed"};
  for (const FormatVariant variant : kAllVariants) {
    SCOPED_TRACE(names[VariantNumber(variant)]);
    WriteSystemIni("[VAVIRAVE.DRV]\nCompression=" + std::to_string(VariantNumber(variant)) + "\nPlayback=1\n");
    Fit();
    Frame picture = Picture();
    vfw::Compressor* codec = vfw::ICOpen(manager_, mmioFOURCC('v', 'i', 'd', 'c'), kZyuv, ICMODE_COMPRESS);
    ASSERT_NE(codec, nullptr);
    Frame clip(kZyuv, BitCountOfVariant(variant), kWidth, kHeight);
    ASSERT_EQ(vfw::ICCompressGetFormat(codec, picture.Header(), clip.Header()), ICERR_OK);
    ASSERT_EQ(vfw::ICCompressBegin(codec, picture.Header(), clip.Header()), ICERR_OK);
    clip.data.assign(static_cast<size_t>(vfw::ICCompressGetSize(codec, picture.Header(), clip.Header())), 0);
    DWORD ckid = 0;
    DWORD flags = 0;
    ASSERT_EQ(vfw::ICCompress(codec, 0, clip.Header(), clip.data.data(), picture.Header(), picture.data.data(), &ckid,
                              &flags, 0, 0, 0, nullptr, nullptr),
              ICERR_OK);
    clip.data.resize(clip.Header()->biSizeImage);

    // The VGA path: ICDecompress of the same frame to 16-bit RGB.
    BITMAPINFOHEADER rgb{};
    ASSERT_EQ(vfw::ICDecompressGetFormat(codec, clip.Header(), &rgb), ICERR_OK);
    std::vector<uint8_t> bitmap(rgb.biSizeImage);
    ASSERT_EQ(vfw::ICDecompress(codec, 0, clip.Header(), clip.data.data(), &rgb, bitmap.data()), ICERR_OK);
    Reference vga;
    const size_t stride = (kWidth * 2 + 3) & ~3;
    for (LONG y = 0; y < kHeight; ++y) {
      for (LONG x = 0; x < kWidth; ++x) {
        const uint8_t* p = bitmap.data() + (kHeight - 1 - y) * stride + 2 * x;
        vga.pixels.push_back(Widen555(p[0] | p[1] << 8));
      }
    }
    vfw::ICClose(codec);
    // The VGA path keeps 5 bits of Y, U and V and of each channel; the board
    // shows the samples at 8 bits.
    PlayOnEveryDisplay(clip, vga, {29.0, 24}, names[VariantNumber(variant)]);
  }
}

TEST_F(EndToEndTest, RgbClipsOfEachDepthShowTheirPicture) {
  const Frame picture = Picture();
  for (const WORD bits : std::initializer_list<WORD>{8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    Frame clip(BI_RGB, bits, kWidth, kHeight);
    const size_t stride = ((kWidth * bits + 31) / 32) * 4;
    const size_t pictureStride = (kWidth * 3 + 3) & ~3;
    for (LONG y = 0; y < kHeight; ++y) {
      for (LONG x = 0; x < kWidth; ++x) {
        const uint8_t* in = picture.data.data() + y * pictureStride + 3 * x;
        uint8_t* out = clip.data.data() + y * stride + x * (bits / 8);
        if (bits == 8) {
          // A grey ramp palette, indexed by the pixel's green.
          *out = in[1];
        } else if (bits == 16) {
          const unsigned word = (in[2] >> 3) << 10 | (in[1] >> 3) << 5 | in[0] >> 3;
          out[0] = static_cast<uint8_t>(word);
          out[1] = static_cast<uint8_t>(word >> 8 | 0x80);  // bit 15 set: it means nothing
        } else {
          std::memcpy(out, in, 3);
        }
      }
    }
    for (int i = 0; i < 256; ++i)
      clip.format.colours[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    clip.Header()->biClrUsed = 0;
    const Reference reference = RgbReference(clip);
    // The board keeps 4 bits of each channel.
    PlayOnEveryDisplay(clip, reference, {32.0, 15}, "RGB " + std::to_string(bits));
  }
}

}  // namespace
}  // namespace overlay_test
