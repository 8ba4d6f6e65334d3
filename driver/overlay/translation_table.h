// The 64 KB uploadTable of a draw sequence: board RGB words of an 8-bit
// colour table or of every RGB555 value, or the chroma nibble words that the
// Compressed upload reads.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr unsigned kRgb555Values = 32768;

// Fills the table for the format; any other format leaves it as it was. An
// 8-bit format without a valid colour count is given 256 in biClrUsed.
void MakeTranslationTable(BITMAPINFOHEADER* format, uint16_t* table);
