// The one colour matrix of the tool's YUV files: ITU-R BT.601 (luma
// 0.299 R + 0.587 G + 0.114 B, the driver's own), in video range (Y 16 to
// 235, Cb and Cr 16 to 240, what a Y4M reader assumes when the header says
// nothing) or in full range (0 to 255, "XCOLORRANGE=FULL").
#pragma once

#include <cstddef>
#include <cstdint>

enum class YuvRange { Video, Full };

struct Ycbcr {
  uint8_t y, cb, cr;
};

// One pixel each way, rounded to the nearest and limited to 0..255.
Ycbcr RgbToYcbcr(uint8_t red, uint8_t green, uint8_t blue, YuvRange range);
void YcbcrToRgb(Ycbcr sample, YuvRange range, uint8_t& red, uint8_t& green, uint8_t& blue);
