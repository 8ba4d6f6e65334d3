/*
 * Turns the words of the board's frame buffer into an RGB image, row by row. BoardPicture takes
 * the format and the chroma convention from the board's registers once, then decodes rows either
 * word by word as RGB or in groups that share one U and V. For YUV, GroupChroma gathers the chroma
 * bits scattered over a group and BoardYuvColour combines them with the luma byte of each word.
 */
#include "machine/board_picture.h"

#include <algorithm>

#include "base/mul_div.h"
#include "codec/zyuv_formats.h"

namespace machine {
namespace {

uint8_t Clamp255(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Multiplying by 0x11 repeats the nibble, so 0 stays 0, 0xA becomes 0xAA and 0xF reaches 255.
uint8_t Widen4(unsigned nibble) { return static_cast<uint8_t>((nibble & 0xF) * 0x11); }

// The chroma nibble of pixel k holds U bits 7-2k and 6-2k, then V bits
// 7-2k and 6-2k: four words together carry the group's U and V.
void GroupChroma(const uint16_t* words, uint32_t count, uint8_t& u, uint8_t& v) {
  unsigned uBits = 0;
  unsigned vBits = 0;
  for (uint32_t k = 0; k < kPixelsPerGroup; ++k) {
    // A group cut off by the right edge has fewer words; the absent ones give zero bits, which
    // avoids reading past the row. For k = 0 a nibble of 0xD adds 0xC0 to U and 0x40 to V.
    const unsigned nibble = k < count ? (words[k] >> 8) & 0xF : 0;
    const unsigned shift = 6 - 2 * k;
    uBits |= (nibble >> 2 & 3) << shift;
    vBits |= (nibble & 3) << shift;
  }
  u = static_cast<uint8_t>(uBits);
  v = static_cast<uint8_t>(vBits);
}

void DecodeYuvRow(const uint16_t* row, uint32_t width, bool signedChroma, Rgb8* out) {
  for (uint32_t x = 0; x < width; x += kPixelsPerGroup) {
    const uint32_t count = std::min<uint32_t>(kPixelsPerGroup, width - x);
    uint8_t u = 0;
    uint8_t v = 0;
    GroupChroma(row + x, count, u, v);
    // Flipping the top bit turns offset-128 chroma into two's complement: 0x80 becomes 0 and 0xFF
    // becomes 127.
    if (!signedChroma) {
      u ^= 0x80;
      v ^= 0x80;
    }
    for (uint32_t k = 0; k < count; ++k) {
      out[x + k] = BoardYuvColour(static_cast<uint8_t>(row[x + k]), static_cast<int8_t>(u), static_cast<int8_t>(v));
    }
  }
}

}  // namespace

Rgb8 BoardRgbColour(uint16_t word) { return {Widen4(word >> 8), Widen4(word >> 4), Widen4(word)}; }

Rgb8 BoardYuvColour(uint8_t y, int8_t u, int8_t v) {
  const int32_t blue = Clamp255(y + RoundedMulDiv(u, 456, 256));
  const int32_t red = Clamp255(y + RoundedMulDiv(v, 361, 256));
  // Green depends on red and blue after clamping, so those must be computed first. With y = 128
  // and no chroma this is 128384 / 1000 = 128, so grey stays grey.
  const int32_t green = Clamp255((1706 * int32_t{y} - 509 * red - 194 * blue) / 1000);
  return {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
}

Image BoardPicture(const Board& board) {
  const uint32_t width = board.width4;
  // width4 must not be zero here. The division drops an incomplete last row.
  const uint32_t rows = static_cast<uint32_t>(board.frameBuffer.size() / width);
  Image picture = MakeImage(static_cast<int32_t>(width), static_cast<int32_t>(rows));
  const uint8_t format = board.registers[kRegisterFormat] & kFormatMask;
  const bool signedChroma = board.registers[kRegisterChroma] & kChromaSigned;
  for (uint32_t y = 0; y < rows; ++y) {
    const uint16_t* row = board.frameBuffer.data() + size_t{y} * width;
    Rgb8* out = picture.pixels.data() + size_t{y} * width;
    if (format == kFormatYuv) {
      DecodeYuvRow(row, width, signedChroma, out);
    } else if (format == kFormatRgb) {
      std::transform(row, row + width, out, BoardRgbColour);
    }
  }
  return picture;
}

}  // namespace machine
