// Frames through the driver equal the codec core's, called directly.
#include "session/frame_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "cli/settings/variant_setting.h"
#include "media/common/little_endian.h"
#include "media/common/tool_error.h"
#include "media/image/rgb24.h"
#include "session/variant_names.h"
#include "tests/tools/core_reference.h"
#include "tests/tools/test_bitmaps.h"

namespace {

// Sends painted and patterned bitmaps through a CodecSession and holds the frames and pixels
// against CoreEncode, CoreDecode or a fixed expectation. Compression uses the variant that was set
// when the session was created, which is why SessionFor exists; decompression goes by the format
// header passed with each frame, so one plain session can decode each variant in turn. Several
// tests keep a session across changes of size, depth or variant and across refused frames, so
// anything an earlier call left behind would spoil a later comparison.
constexpr uint16_t kGrey128 = 0x4631;  // the decoder's pixel for Y 128, no colour
// Fills both the driver's bitmap and the reference's before decoding, so a column that one of them
// writes and the other leaves alone shows as a difference.
constexpr uint8_t kSentinel = 0x88;

// The members stand in the byte order of a 24-bit DIB pixel, and the braced initialisers below
// rely on that order.
struct Colour {
  uint8_t blue, green, red;
};

// A picture in the given depth whose colours are exact in 5 bits, so that
// every depth describes the same picture; 8-bit pixels each get their own
// colour table entry.
template <typename ColourAt>
Bitmap Paint(uint16_t width, uint16_t height, uint16_t bitCount, ColourAt colourAt) {
  Bitmap bitmap = MakeBitmap(width, height, bitCount);
  // DIB rows are padded to a multiple of 4 bytes: 9 pixels of 24 bits need 27 bytes and take 28,
  // so rows must be stepped by the stride and not by the pixel size.
  const uint64_t stride = DibRowBytes(width, bitCount);
  for (uint32_t row = 0; row < height; ++row) {
    uint8_t* p = bitmap.pixels.data() + row * stride;
    for (uint32_t x = 0; x < width; ++x) {
      const Colour c = colourAt(x, row);
      if (bitCount == 8) {
        // The index wraps at 256, so an 8-bit picture may have at most 256 pixels: the next one
        // would reuse entry 0 and recolour the first pixel. The 9 x 3 pictures below use entries 0
        // to 26.
        const auto index = static_cast<uint8_t>(row * width + x);
        p[x] = index;
        bitmap.colourTable[4 * index] = c.blue;
        bitmap.colourTable[4 * index + 1] = c.green;
        bitmap.colourTable[4 * index + 2] = c.red;
      } else if (bitCount == 16) {
        // Packs 5-5-5 with red on top, dropping the low three bits of each channel. Red 144, green
        // 136 and blue 56 become 18, 17 and 7, which gives 0x4A27.
        StoreLe16(p + 2 * x, static_cast<uint16_t>((c.red >> 3) << 10 | (c.green >> 3) << 5 | c.blue >> 3));
      } else {
        p[3 * x] = c.blue, p[3 * x + 1] = c.green, p[3 * x + 2] = c.red;
      }
    }
  }
  return bitmap;
}

Bitmap Uniform(uint16_t width, uint16_t height, uint16_t bitCount, uint8_t blue, uint8_t green, uint8_t red) {
  return Paint(width, height, bitCount, [=](uint32_t, uint32_t) { return Colour{blue, green, red}; });
}

// A session whose driver was loaded with `variant` as its setting.
std::unique_ptr<CodecSession> SessionFor(FormatVariant variant) {
  // Must be made before the session, which is built while the setting is in force. The setting
  // ends on return, and the session keeps its variant without it.
  const VariantForThisRun setting(variant);
  return std::make_unique<CodecSession>();
}

std::vector<uint8_t> Encode(CodecSession& session, const Bitmap& picture) {
  std::vector<uint8_t> frame;
  session.Compress(picture, frame);
  return frame;
}

TEST(FrameCodec, CompressAndDecompressEqualTheCoreForEveryDepthAndWidth) {
  for (FormatVariant variant : kAllVariants) {
    const auto session = SessionFor(variant);
    for (uint16_t depth : kDibDepths) {
      // These widths give every remainder of a division by 4, with one, two and three whole
      // groups; 4 is the narrowest picture that has a group.
      for (uint16_t width = 4; width <= 13; ++width) {
        for (uint16_t height : {uint16_t{1}, uint16_t{5}}) {
          const Bitmap picture = PatternBitmap(width, height, depth);
          const std::string name = std::string(VariantName(variant)) + " " + std::to_string(depth) + "-bit " +
                                   std::to_string(width) + "x" + std::to_string(height);
          std::vector<uint8_t> frame;
          const CodedFrameInfo info = session->Compress(picture, frame);
          // Fatal, because the decode below starts from this frame.
          ASSERT_EQ(frame, CoreEncode(picture, variant)) << name;
          EXPECT_EQ(info.variant, variant) << name;
          EXPECT_TRUE(info.keyframe) << name;
          EXPECT_EQ(std::string(info.chunkCode, 2), "uv") << name;
          // The proposed width is rounded down to whole groups of four: 13 becomes 12.
          EXPECT_EQ(session->ProposedFormat(ShapeOf(picture)).biWidth, width & ~3) << name;

          // Columns past the last group keep what the bitmap held.
          Bitmap decoded = MakeBitmap(width, height, 16);
          // The fill survives only if Decompress writes into a bitmap that already has the right
          // shape instead of clearing it or making a new one. The header below gives the full
          // width, so up to three columns are left over.
          std::fill(decoded.pixels.begin(), decoded.pixels.end(), kSentinel);
          session->Decompress(ZyuvFrameFormat(variant, width, height), frame, decoded);
          EXPECT_EQ(decoded.pixels, CoreDecode(frame, variant, width, height, kSentinel).pixels) << name;
        }
      }
    }
  }
}

// The widened decode goes through the driver a band of rows at a time: its
// bytes are the 16-bit decode's widened, whatever the bands' number and the
// last one's height (one row a band at the widest), and a short frame is
// refused as Decompress refuses it.
TEST(FrameCodec, TheWidenedDecodeIsTheDecodeWidened) {
  CodecSession session;
  for (FormatVariant variant : kAllVariants) {
    for (uint16_t width : {uint16_t{4}, uint16_t{7}, uint16_t{1366}, uint16_t{16387}}) {
      for (uint16_t height : {uint16_t{1}, uint16_t{13}, uint16_t{37}}) {
        const std::string name =
            std::string(VariantName(variant)) + " " + std::to_string(width) + "x" + std::to_string(height);
        const auto frame = CoreEncode(PatternBitmap(width, height, 24), variant);
        const BitmapInfoHeader format = ZyuvFrameFormat(variant, width, height);
        // Both start empty, so each call has to give its bitmap its size and depth.
        Bitmap decoded, widened;
        session.Decompress(format, frame, decoded);
        session.DecompressWidened(format, frame, widened);
        EXPECT_EQ(widened.bitCount, 24) << name;
        EXPECT_EQ(widened.pixels, ToRgb24(decoded).pixels) << name;
        // One byte less than the frame needs, the smallest shortage there can be.
        const std::vector<uint8_t> shorter(frame.begin(), frame.end() - 1);
        EXPECT_THROW(session.DecompressWidened(format, shorter, widened), FormatError) << name;
      }
    }
  }
}

TEST(FrameCodec, TheSettingChoosesTheVariantAndTheProposedFormatNamesIt) {
  // 322 is not a multiple of 4, so the format must state 320 and a frame size for 320, not for the
  // picture's own width.
  const Bitmap picture = PatternBitmap(322, 2, 24);
  for (FormatVariant variant : kAllVariants) {
    const BitmapInfoHeader format = SessionFor(variant)->ProposedFormat(ShapeOf(picture));
    EXPECT_EQ(format.biCompression, kFourccZyuv) << VariantName(variant);
    EXPECT_EQ(format.biBitCount, BitCountOfVariant(variant)) << VariantName(variant);
    EXPECT_EQ(format.biWidth, 320) << VariantName(variant);
    EXPECT_EQ(format.biSizeImage, StatedFrameSize(variant, 320, 2)) << VariantName(variant);
  }
}

TEST(FrameCodec, ASessionFollowsChangesOfShapeAndDepth) {
  for (FormatVariant variant : kAllVariants) {
    const auto session = SessionFor(variant);
    // The depth changes first with the size kept, then both change, and the last picture is like
    // the first, so a session that held on to an earlier shape would give a wrong frame.
    for (const Bitmap& picture :
         {PatternBitmap(8, 3, 24), PatternBitmap(8, 3, 8), PatternBitmap(17, 2, 16), PatternBitmap(8, 3, 24)}) {
      EXPECT_EQ(Encode(*session, picture), CoreEncode(picture, variant))
          << VariantName(variant) << " " << picture.width << "x" << picture.height << " " << picture.bitCount;
      // CoreEncode drops the odd column of the 17 wide picture itself, so its frame is that of a
      // picture 16 wide and decodes at that width with no columns left over.
      const auto w = static_cast<uint16_t>(picture.width & ~3);
      const std::vector<uint8_t> frame = CoreEncode(picture, variant);
      Bitmap decoded;
      session->Decompress(ZyuvFrameFormat(variant, w, picture.height), frame, decoded);
      EXPECT_EQ(decoded.pixels, CoreDecode(frame, variant, w, picture.height).pixels) << VariantName(variant);
    }
  }
}

TEST(FrameCodec, EveryInputDepthGivesTheSameFrame) {
  auto varied = [](uint32_t x, uint32_t row) {
    // The factors and 256 are multiples of 8, so the low three bits stay clear even after the
    // wrap: column 5 has blue 280 % 256 = 24. Without that the 16-bit picture would lose bits that
    // the 24-bit one keeps.
    return Colour{static_cast<uint8_t>(x * 56 % 256), static_cast<uint8_t>(row * 136 % 256),
                  static_cast<uint8_t>((x + row) * 72 % 256)};
  };
  for (FormatVariant variant : kAllVariants) {
    const auto session = SessionFor(variant);
    const auto from24 = Encode(*session, Paint(9, 3, 24, varied));
    EXPECT_EQ(Encode(*session, Paint(9, 3, 16, varied)), from24) << VariantName(variant) << " 16-bit";
    EXPECT_EQ(Encode(*session, Paint(9, 3, 8, varied)), from24) << VariantName(variant) << " 8-bit";
  }
}

TEST(FrameCodec, GreyDecodesToGreyAndColumnsPastTheGroupsStayBlack) {
  for (FormatVariant variant : kAllVariants) {
    const auto session = SessionFor(variant);
    const uint16_t width = 10, height = 3;
    Bitmap decoded;
    session->Decompress(ZyuvFrameFormat(variant, width, height),
                        Encode(*session, Uniform(width, height, 24, 128, 128, 128)), decoded);
    // Fatal, because the loop below reads two bytes per pixel.
    ASSERT_EQ(decoded.bitCount, 16);
    for (uint32_t row = 0; row < height; ++row) {
      for (uint32_t x = 0; x < width; ++x) {
        const uint16_t pixel = LoadLe16(decoded.pixels.data() + row * DibRowBytes(width, 16) + 2 * x);
        // Width 10 has two groups, so columns 0 to 7 are decoded and 8 and 9 keep the zero of a
        // new bitmap. The grey is 17 in each 5-bit channel, one step above the 16 that 128 >> 3
        // gives.
        EXPECT_EQ(pixel, x < 8 ? kGrey128 : 0) << VariantName(variant) << " row " << row << " column " << x;
      }
    }
  }
}

TEST(FrameCodec, RefusesWhatTheDriverWouldMisreadOrPassOffAsAPicture) {
  CodecSession session;
  for (FormatVariant variant : kAllVariants) {
    const auto frame = CoreEncode(Uniform(8, 2, 24, 1, 2, 3), variant);
    Bitmap decoded;
    const std::vector<uint8_t> shorter(frame.begin(), frame.end() - 1);
    EXPECT_THROW(session.Decompress(ZyuvFrameFormat(variant, 8, 2), shorter, decoded), FormatError)
        << VariantName(variant);
    EXPECT_THROW(session.Decompress(ZyuvFrameFormat(variant, 8, 2), {}, decoded), FormatError) << VariantName(variant);
    // The whole frame is taken by the same session straight after two refusals, so the length was
    // the reason and a refusal does not spoil the session.
    EXPECT_NO_THROW(session.Decompress(ZyuvFrameFormat(variant, 8, 2), frame, decoded)) << VariantName(variant);
  }
  const std::vector<uint8_t> frame(64, 0);
  Bitmap decoded;
  BitmapInfoHeader noVariant = ZyuvFrameFormat(FormatVariant::Packed, 8, 2);
  noVariant.biBitCount = 24;  // the driver takes it, and then decodes nothing
  EXPECT_TRUE(session.AcceptsFormat(noVariant));
  // Being accepted as a format is not enough: Decompress has to refuse this header itself, or the
  // caller would take an undecoded bitmap for a picture.
  EXPECT_THROW(session.Decompress(noVariant, frame, decoded), FormatError);
  BitmapInfoHeader rgb = ZyuvFrameFormat(FormatVariant::Packed, 8, 2);
  rgb.biCompression = kBiRgb;
  EXPECT_FALSE(session.AcceptsFormat(rgb));
  EXPECT_THROW(session.Decompress(rgb, frame, decoded), FormatError);
  // A colour table the header claims but does not have is never read.
  BitmapInfoHeader claims = ZyuvFrameFormat(FormatVariant::Truncated, 8, 2);
  // That many entries of 4 bytes come to exactly 4 GiB, a size that wraps to 0 in 32 bits. The
  // header size of 4000 is equally false, as the structure has 40 bytes.
  claims.biClrUsed = 0x40000000;
  claims.biSize = 4000;
  EXPECT_NO_THROW(session.Decompress(claims, frame, decoded));
  // Three columns hold no whole group, so there is nothing to encode; decoded.pixels merely serves
  // as the output vector.
  EXPECT_THROW(session.Compress(PatternBitmap(3, 2, 24), decoded.pixels), FormatError);
}

TEST(FrameCodec, ZudaFramesDecodeAsZyuvFrames) {
  CodecSession session;
  for (FormatVariant variant : kAllVariants) {
    const auto frame = CoreEncode(PatternBitmap(12, 4, 24), variant);
    BitmapInfoHeader zuda = ZyuvFrameFormat(variant, 12, 4);
    // Only the code in the header changes, not the frame's bytes, so the reference decode stays
    // the same.
    zuda.biCompression = kFourccZuda;
    Bitmap decoded;
    session.Decompress(zuda, frame, decoded);
    EXPECT_EQ(decoded.pixels, CoreDecode(frame, variant, 12, 4).pixels) << VariantName(variant);
  }
}

TEST(VariantNames, NamesRoundTripAndOthersAreRefused) {
  for (FormatVariant variant : kAllVariants) EXPECT_EQ(VariantFromName(VariantName(variant)), variant);
  // Case counts, and an unknown or empty name gives no variant instead of falling back to a
  // default.
  EXPECT_EQ(VariantFromName("Packed"), std::nullopt);
  EXPECT_EQ(VariantFromName(""), std::nullopt);
}

}  // namespace
