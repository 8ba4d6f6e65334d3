// How close a decoded picture is to its original.
#pragma once

#include "image/bitmap.h"

// Peak signal-to-noise ratio in dB over the red, green and blue samples of
// two pictures of the same size, each seen as 8-bit channels (5-bit ones
// widened). Infinity when they are equal.
double PsnrRgb(const Bitmap& original, const Bitmap& decoded);
