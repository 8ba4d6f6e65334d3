// The demo's built-in clip, generated in code: colour bars, smooth
// gradients and fine detail (a zone plate, a checkerboard, one-pixel lines
// and digit strokes), the things a 4:1:1 coder gets right or wrong. From
// frame to frame the bars and the digits move, the hues turn and the rings
// pulse.
#pragma once

#include <cstdint>

#include "media/image/bitmap.h"

// Frame `frame` of the clip as a 24-bit picture; any size from 4 x 4 up.
Bitmap MakeTestPicture(uint16_t width, uint16_t height, uint32_t frame = 0);
