// RGB to YUV of the Compressed encoder, and the fetch of one group of four
// input pixels in each accepted depth.
#pragma once

#include <cstdint>

#include "codec/yuv_sample.h"

YuvSample RgbToYuv(uint8_t blue, uint8_t green, uint8_t red);
uint8_t RgbToLuma(uint8_t blue, uint8_t green, uint8_t red);

// Each reads exactly the group's 4, 8 or 12 bytes (and the colour table:
// 4-byte entries blue, green, red, reserved).
YuvGroup FetchGroup8(const uint8_t* pixels, const uint8_t* colourTable);
YuvGroup FetchGroup16(const uint8_t* pixels);
YuvGroup FetchGroup24(const uint8_t* pixels);
