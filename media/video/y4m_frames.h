// Pictures to and from the planes of Y4M frames, through the tool's colour
// matrix. A 4:2:0 or 4:2:2 chroma sample is the mean of the pixels it covers
// (its site the middle of them, as "C420jpeg" says); reading, each pixel
// takes the sample that covers it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "media/image/bitmap.h"
#include "media/video/y4m_header.h"

// "FRAME\n" and the planes of a 24-bit picture of the header's size into
// `frame` (storage kept).
void RgbToY4mFrame(const Bitmap& rgb24, const Y4mHeader& header, std::vector<uint8_t>& frame);

// The planes of one frame (Y4mPlaneBytes of them) into a 24-bit picture,
// made anew only when its shape differs.
void Y4mPlanesToRgb(std::span<const uint8_t> planes, const Y4mHeader& header, Bitmap& rgb24);
