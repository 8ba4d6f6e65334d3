// Raw video frames: rows of 3-byte pixels, top row first, no padding, in
// blue-green-red (bgr24) or red-green-blue (rgb24) order.
#pragma once

#include <cstdint>
#include <vector>

#include "media/image/bitmap.h"

enum class RawOrder { Bgr, Rgb };

// A 24-bit picture into `frame` (storage kept).
void RgbToRawFrame(const Bitmap& rgb24, RawOrder order, std::vector<uint8_t>& frame);
