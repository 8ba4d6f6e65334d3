// The two 64 KB lookup tables of the YUV paths: YUV to RGB555, and the
// chroma nibbles of the board's 4:1:1 pixel words.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kYuvToRgbEntries = 32768;
constexpr size_t kYuvToRgbTableBytes = kYuvToRgbEntries * 2;
constexpr size_t kChromaNibbleTableBytes = 65536;

// Y from 0 to 248, U and V from -128 to 120 (two's complement).
uint16_t YuvToRgb555(int16_t y, int16_t u, int16_t v);

// Both do nothing for a null address.
void FillYuvToRgbTable(uint16_t* table);
// Words at byte offset V * 256 + U for even U and V; other bytes untouched.
void FillChromaNibbleTable(uint8_t* table);

// The chroma nibble word of a (U, V) pair, pixel 0 in the top nibble.
uint16_t ChromaNibbleWord(uint8_t u, uint8_t v);
