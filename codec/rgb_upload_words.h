// Board RGB words of a run of source pixels, one routine per depth, all of
// one shape so that the frame loop takes any of them or their vector twins.
// The table is the sequence's uploadTable; the 24 and 32-bit routines do not
// read it.
#pragma once

#include <cstddef>
#include <cstdint>

// words[i] = the board word of the pixel at pixels + i * bytes per pixel, for i < count.
using RgbWords = void (*)(uint16_t* words, const uint8_t* pixels, size_t count, const uint16_t* table);

void Rgb8Words(uint16_t* words, const uint8_t* pixels, size_t count, const uint16_t* table);
// Bit 15 of a 5-5-5 pixel means nothing.
void Rgb16Words(uint16_t* words, const uint8_t* pixels, size_t count, const uint16_t* table);
void Rgb24Words(uint16_t* words, const uint8_t* pixels, size_t count, const uint16_t* table);
// The fourth byte is not read into the word.
void Rgb32Words(uint16_t* words, const uint8_t* pixels, size_t count, const uint16_t* table);
