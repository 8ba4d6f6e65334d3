// The board's RGB pixel word: the upper four bits of red, green and blue in
// bits 11-8, 7-4 and 3-0.
#pragma once

#include <cstdint>

constexpr uint16_t BoardRgbWord(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<uint16_t>((red >> 4) << 8 | (green >> 4) << 4 | blue >> 4);
}
