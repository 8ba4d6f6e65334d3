// How close a decoded picture is to its original.
#pragma once

#include <cstdint>

#include "media/image/bitmap.h"

// Peak signal-to-noise ratio in dB over the red, green and blue samples of
// two pictures of the same size, each seen as 8-bit channels (5-bit ones
// widened). Infinity when they are equal.
double PsnrRgb(const Bitmap& original, const Bitmap& decoded);

// The sum of squared differences of the samples of two 24-bit pictures of
// one size, for the PSNR of many frames together.
uint64_t SquaredErrorRgb24(const Bitmap& original, const Bitmap& decoded);
// The PSNR of that sum over `samples` 8-bit samples.
double PsnrOfSquares(uint64_t squares, uint64_t samples);
