// The one colour matrix of the tool's YUV files: ITU-R BT.601 (luma
// 0.299 R + 0.587 G + 0.114 B, the driver's own), in video range (Y 16 to
// 235, Cb and Cr 16 to 240, what a Y4M reader assumes when the header says
// nothing) or in full range (0 to 255, "XCOLORRANGE=FULL"). Every value is
// rounded to the nearest and limited to 0..255.
#pragma once

#include <cstddef>
#include <cstdint>

enum class YuvRange { Video, Full };

struct Ycbcr {
  uint8_t y, cb, cr;
};

Ycbcr RgbToYcbcr(uint8_t red, uint8_t green, uint8_t blue, YuvRange range);
void YcbcrToRgb(Ycbcr sample, YuvRange range, uint8_t& red, uint8_t& green, uint8_t& blue);

// Rows for frame loops. `bgr` holds `width` pixels of blue, green, red.
// Luma of every pixel; with `cb` and `cr` not null, their chroma too.
void BgrRowToYcbcr(const uint8_t* bgr, uint32_t width, YuvRange range, uint8_t* y, uint8_t* cb, uint8_t* cr);
// Pixel x takes the chroma sample x >> chromaShift (0 for 4:4:4, 1 when a
// sample covers two pixels of the row).
void YcbcrRowToBgr(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint32_t width, unsigned chromaShift,
                   YuvRange range, uint8_t* bgr);
