// The picture the board's frame buffer holds, decoded the way the board's
// overlay decoder reads it under the current input format.
#pragma once

#include <cstdint>

#include "machine/board.h"
#include "machine/image.h"

namespace machine {

// A board RGB word: red, green, blue in bits 11-8, 7-4, 3-0, each widened
// from 4 to 8 bits; bits 15-12 are ignored.
Rgb8 BoardRgbColour(uint16_t word);

// The board's YUV to RGB conversion: the codec's constants (blue from U by
// 456/256, red from V by 361/256, green from Y, R and B by 1706, -509 and
// -194 per thousand, MulDiv rounding), kept at 8 bits per channel and
// clamped to 0..255. U and V are signed.
Rgb8 BoardYuvColour(uint8_t y, int8_t u, int8_t v);

// width4 x height pixels (the rows the board's memory holds). Register 57
// bits 0-1 choose YUV 4:1:1 (0) or RGB words (1); the other two values show
// black. In YUV, register 150 bit 0 says the chroma is two's complement,
// otherwise offset by 128. Groups of four words start at each row's start.
Image BoardPicture(const Board& board);

}  // namespace machine
