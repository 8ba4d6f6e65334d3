#include "codec/yuv_to_rgb_tables.h"

#include <cstring>

#include "base/mul_div.h"
#include "codec/zyuv_formats.h"

namespace {

// 247, not 255, so that the 5-bit conversion below never exceeds 31.
int32_t ClampChannel(int32_t value) {
  if (value > 247) value = 247;
  if (value < 0) value = 0;
  return value;
}

// 1 to 31: the bucket's lower edge maps to a channel that is never 0.
uint16_t FiveBits(int32_t clamped) { return static_cast<uint16_t>((clamped >> 3) + 1); }

// The signed sample at the lower edge of a 5-bit bucket of a two's-complement byte.
int16_t SignedBucketEdge(unsigned bucket) {
  return static_cast<int16_t>(static_cast<int8_t>(static_cast<uint8_t>(bucket << 3)));
}

}  // namespace

uint16_t YuvToRgb555(int16_t y, int16_t u, int16_t v) {
  const int32_t blue = ClampChannel(y + RoundedMulDiv(u, 456, 256));
  const int32_t red = ClampChannel(y + RoundedMulDiv(v, 361, 256));
  // Solves Y = 0.299 R + 0.587 G + 0.114 B for G; the division truncates toward zero.
  const int32_t green = ClampChannel((1706 * int32_t{y} - 509 * red - 194 * blue) / 1000);
  return static_cast<uint16_t>(FiveBits(red) << 10 | FiveBits(green) << 5 | FiveBits(blue));
}

void FillYuvToRgbTable(uint16_t* table) {
  if (table == nullptr) return;
  size_t index = 0;
  for (unsigned y = 0; y < 32; ++y) {
    for (unsigned u = 0; u < 32; ++u) {
      for (unsigned v = 0; v < 32; ++v) {
        table[index++] = YuvToRgb555(static_cast<int16_t>(y << 3), SignedBucketEdge(u), SignedBucketEdge(v));
      }
    }
  }
}

uint16_t ChromaNibbleWord(uint8_t u, uint8_t v) {
  unsigned word = 0;
  for (unsigned pixel = 0; pixel < kPixelsPerGroup; ++pixel) {
    const unsigned shift = 6 - 2 * pixel;
    const unsigned nibble = ((u >> shift) & 3u) << 2 | ((v >> shift) & 3u);
    word = word << kChromaNibbleBits | nibble;
  }
  return static_cast<uint16_t>(word);
}

void FillChromaNibbleTable(uint8_t* table) {
  if (table == nullptr) return;
  for (unsigned v = 0; v < 256; v += 2) {
    for (unsigned u = 0; u < 256; u += 2) {
      const uint16_t word = ChromaNibbleWord(static_cast<uint8_t>(u), static_cast<uint8_t>(v));
      std::memcpy(table + v * 256 + u, &word, sizeof word);
    }
  }
}
