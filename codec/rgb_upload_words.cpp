/*
 * Turns a run of pixels into board words: 8 and 16-bit pixels index the caller's table, while 24
 * and 32-bit ones share a template that computes each word from the colour bytes.
 */
#include "codec/rgb_upload_words.h"

#include "codec/board_rgb_word.h"

void Rgb8Words(uint16_t* words, const uint8_t* pixels, size_t count, const uint16_t* table) {
  for (size_t i = 0; i < count; ++i) words[i] = table[pixels[i]];
}

void Rgb16Words(uint16_t* words, const uint8_t* pixels, size_t count, const uint16_t* table) {
  // Low byte first; the mask drops bit 15, so bytes FF FF read entry 0x7FFF and the table needs
  // 32768 entries.
  for (size_t i = 0; i < count; ++i, pixels += 2) words[i] = table[(pixels[0] | pixels[1] << 8) & 0x7FFF];
}

namespace {

template <size_t kBytesPerPixel>
void BgrWords(uint16_t* words, const uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i, pixels += kBytesPerPixel) words[i] = BoardRgbWord(pixels[2], pixels[1], pixels[0]);
}

}  // namespace

void Rgb24Words(uint16_t* words, const uint8_t* pixels, size_t count, const uint16_t*) {
  BgrWords<3>(words, pixels, count);
}

void Rgb32Words(uint16_t* words, const uint8_t* pixels, size_t count, const uint16_t*) {
  BgrWords<4>(words, pixels, count);
}
