/*
 * Fills a sequence's uploadTable by the frame format: colour-table entries or RGB555 values become
 * board words, while zyuv formats get chroma nibbles. The fills write to the same buffer, so its
 * contents suit just the kind of format it was last filled for.
 */
#include "driver/overlay/translation_table.h"

#include <cstring>

#include "codec/board_rgb_word.h"
#include "codec/yuv_to_rgb_tables.h"
#include "codec/zyuv_formats.h"

namespace {

constexpr int kColourTableMost = 256;
constexpr size_t kColourTableOffset = sizeof(BITMAPINFOHEADER);

void FillFromColourTable(BITMAPINFOHEADER* format, uint16_t* table) {
  // The low 16 bits are read as signed, so 0, 300 and 0x8000 all end as 256 entries. With a
  // smaller valid count, the table entries beyond it keep their old words.
  int count = static_cast<int16_t>(format->biClrUsed & 0xFFFF);
  if (count <= 0 || count > kColourTableMost) {
    count = kColourTableMost;
    format->biClrUsed = kColourTableMost;
  }
  const auto* colours = reinterpret_cast<const uint8_t*>(format) + kColourTableOffset;
  for (int i = 0; i < count; ++i) {
    RGBQUAD quad;
    std::memcpy(&quad, colours + sizeof(RGBQUAD) * i, sizeof quad);
    table[i] = BoardRgbWord(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
  }
}

// The upper four of the five bits of each RGB555 field.
void FillFromRgb555(uint16_t* table) {
  // White, 0x7FFF, becomes 0x0FFF; 0x0421, with just the lowest bit of each field set, becomes 0.
  for (unsigned v = 0; v < kRgb555Values; ++v)
    table[v] = static_cast<uint16_t>((v >> 11 & 15) << 8 | (v >> 6 & 15) << 4 | (v >> 1 & 15));
}

}  // namespace

void MakeTranslationTable(BITMAPINFOHEADER* format, uint16_t* table) {
  if (format == nullptr || table == nullptr) return;
  if (format->biCompression == BI_RGB && format->biBitCount == 8) {
    FillFromColourTable(format, table);
  } else if (format->biCompression == BI_RGB && format->biBitCount == 16) {
    FillFromRgb555(table);
  } else if (IsZyuvFourcc(format->biCompression)) {
    FillChromaNibbleTable(reinterpret_cast<uint8_t*>(table));
  }
}
