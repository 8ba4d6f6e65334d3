/*
 * Describes where the channels lie in an uncompressed pixel, and rewrites whole pictures to 8, 16
 * or 24 bits. Masks are checked once, when the layout is made; the conversion relies on them being
 * separate runs of bits and does not test them again. The converted depth is decided in one
 * function, which gives both the output's shape and the choice between a plain copy and a rewrite
 * pixel by pixel.
 */
#include "media/image/dib_layout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "media/common/bitmap_info_header.h"
#include "media/common/little_endian.h"
#include "media/common/tool_error.h"

namespace {

// Where a channel lies in a pixel and how it widens to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;  // of the mask's lowest bit
  int bits = 0;

  // The bit count is the channel's width only because the mask is one run. An empty mask gets
  // shift 0, since countr_zero would give 32, too far to shift a 32-bit value.
  explicit Channel(uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}
  // Repeats the channel's bits down to fill 8 (5 bits: v << 3 | v >> 2),
  // as the tool widens 5-bit channels everywhere.
  uint8_t Widen(uint32_t pixel) const {
    if (bits == 0) return 255;
    const uint32_t v = (pixel & mask) >> shift;
    // A wider channel keeps its top 8 bits: 1023 in 10 bits becomes 255.
    if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
    uint32_t out = 0;
    // For 5 bits, `at` takes 3 and then -2: 19 gives 152 | 4 = 156. A single set bit is repeated
    // eight times, giving 255.
    for (int at = 8 - bits; at > -bits; at -= bits) out |= at >= 0 ? v << at : v >> -at;
    return static_cast<uint8_t>(out);
  }
};

// Shifted down to bit 0, a run plus one is a power of two: 0x07E0 gives 0x3F, then 0x40. A mask
// with a gap, such as 5, gives 6 and fails.
bool IsRun(uint32_t mask) { return mask != 0 && std::has_single_bit((mask >> std::countr_zero(mask)) + 1); }

// Adding 127 rounds to the nearest value: 100 at alpha 129 over 0 is 50.6 and gives 51. Alpha 255
// returns the colour unchanged.
uint8_t Compose(uint8_t colour, uint8_t alpha, uint8_t background) {
  return static_cast<uint8_t>((colour * alpha + background * (255 - alpha) + 127) / 255);
}

bool IsStandard555(const DibLayout& l) {
  return l.bitCount == 16 && l.redMask == 0x7C00 && l.greenMask == 0x03E0 && l.blueMask == 0x001F && l.alphaMask == 0;
}

}  // namespace

DibLayout MakeDibLayout(uint16_t bitCount, uint32_t compression, uint32_t redMask, uint32_t greenMask,
                        uint32_t blueMask, uint32_t alphaMask) {
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
    throw FormatError("unsupported depth of " + std::to_string(bitCount) + " bits (1, 4, 8, 16, 24 or 32)");
  }
  DibLayout layout{bitCount};
  if (compression == kBiRgb) {
    if (bitCount == 16) layout = {16, 0x7C00, 0x03E0, 0x001F, 0};
    if (bitCount == 32) layout = {32, 0xFF0000, 0x00FF00, 0x0000FF, 0};
    return layout;
  }
  if (compression != kBiBitfields || (bitCount != 16 && bitCount != 32)) {
    throw FormatError("unsupported compression " + std::to_string(compression) + " for " + std::to_string(bitCount) +
                      "-bit pixels (BI_RGB, or BI_BITFIELDS for 16 and 32 bits)");
  }
  const uint32_t pixelBits = bitCount == 32 ? 0xFFFFFFFFu : 0xFFFFu;
  uint32_t seen = 0;
  const std::array<uint32_t, 4> masks = {redMask, greenMask, blueMask, alphaMask};
  for (size_t i = 0; i < masks.size(); ++i) {
    const uint32_t mask = masks[i];
    if (i == 3 && mask == 0) continue;  // no alpha
    if (!IsRun(mask) || (mask & ~pixelBits) != 0 || (mask & seen) != 0) {
      throw FormatError("BI_BITFIELDS masks " + std::to_string(redMask) + ", " + std::to_string(greenMask) + ", " +
                        std::to_string(blueMask) + " are not separate runs of bits within the pixel");
    }
    seen |= mask;
  }
  return {bitCount, redMask, greenMask, blueMask, alphaMask};
}

uint16_t ConvertedBitCount(const DibLayout& layout) {
  if (layout.bitCount <= 8) return 8;
  // BI_BITFIELDS masks that spell out 5-5-5 count as the standard layout too, and stay 16-bit.
  return IsStandard555(layout) ? 16 : 24;
}

bool ConvertDibRows(std::span<const uint8_t> rows, uint16_t width, uint16_t height, const DibLayout& layout,
                    Rgb background, Bitmap& out) {
  const uint16_t outBits = ConvertedBitCount(layout);
  if (out.width != width || out.height != height || out.bitCount != outBits ||
      out.pixels.size() != DibRowBytes(width, outBits) * height) {
    // MakeBitmap would replace the table with a black one, so the caller's is moved out first and
    // put back if it is complete.
    std::vector<uint8_t> table = std::move(out.colourTable);
    out = MakeBitmap(width, height, outBits);
    if (outBits == 8 && table.size() == kColourTableBytes) out.colourTable = std::move(table);
  }
  const uint64_t inStride = DibRowBytes(width, layout.bitCount);
  const uint64_t outStride = DibRowBytes(width, outBits);
  // Equal depths mean equal layouts here, as 16 bits stay 16 only for 5-5-5. The strides then
  // match, and the rows are copied in one go, padding included.
  if (layout.bitCount == outBits) {
    std::copy_n(rows.begin(), out.pixels.size(), out.pixels.begin());
    return false;
  }
  const Channel red(layout.redMask), green(layout.greenMask), blue(layout.blueMask), alpha(layout.alphaMask);
  bool translucent = false;
  for (uint64_t y = 0; y < height; ++y) {
    const uint8_t* in = rows.data() + y * inStride;
    uint8_t* to = out.pixels.data() + y * outStride;
    for (uint32_t x = 0; x < width; ++x) {
      if (layout.bitCount < 8) {
        // The leftmost pixel is in the highest bits of its byte.
        const uint32_t perByte = 8u / layout.bitCount;
        // At 4 bits, x = 0 shifts by 4 and x = 1 by 0; at 1 bit, x = 0 shifts by 7.
        const uint32_t shift = 8 - layout.bitCount * (x % perByte + 1);
        to[x] = static_cast<uint8_t>((in[x / perByte] >> shift) & ((1u << layout.bitCount) - 1));
        continue;
      }
      // Only 16 and 32-bit pixels get this far: smaller ones took the branch above, and 24-bit
      // ones were copied whole.
      const uint32_t pixel = layout.bitCount == 16 ? LoadLe16(in + 2 * x) : LoadLe32(in + 4 * x);
      const uint8_t a = layout.alphaMask ? alpha.Widen(pixel) : 255;
      translucent |= a != 255;
      to[3 * x] = Compose(blue.Widen(pixel), a, background.blue);
      to[3 * x + 1] = Compose(green.Widen(pixel), a, background.green);
      to[3 * x + 2] = Compose(red.Widen(pixel), a, background.red);
    }
  }
  return translucent;
}
