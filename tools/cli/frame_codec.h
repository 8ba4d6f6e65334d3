// One frame through the codec, the way the driver codes it. The tool's
// only door to the codec: everything else sees pictures and frame bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "compress/zyuv_formats.h"
#include "image/bitmap.h"

// The frame bytes the encoder writes for the picture (8, 16 or 24-bit):
// floor(width / 4) groups per row, FrameBytesOccupied bytes.
std::vector<uint8_t> EncodeFrame(const Bitmap& picture, FormatVariant variant);

// The decoder's bottom-up 16-bit 5-5-5 bitmap of a width x height frame.
// Throws FormatError when `frame` is shorter than the variant needs.
Bitmap DecodeFrame(std::span<const uint8_t> frame, FormatVariant variant, uint16_t width, uint16_t height);
