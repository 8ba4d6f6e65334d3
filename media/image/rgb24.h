// Every depth seen as 8-bit blue, green, red: what PNG files, PSNR and
// later AVI output take. 5-bit channels widen by repeating their top bits.
#pragma once

#include <cstdint>

#include "media/image/bitmap.h"

// The same picture as a 24-bit bitmap (a copy when it already is one).
Bitmap ToRgb24(const Bitmap& bitmap);
// The same into `out`, whose storage is kept when its size fits: for frame
// loops.
void ToRgb24(const Bitmap& bitmap, Bitmap& out);
