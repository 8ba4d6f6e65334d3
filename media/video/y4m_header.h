// The stream header of a YUV4MPEG2 (Y4M) file: "YUV4MPEG2 W320 H240
// F30000:1001 Ip A1:1 C444 XCOLORRANGE=LIMITED\n", then frames, each
// "FRAME" (with optional parameters), a newline and the Y, Cb and Cr planes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "media/video/yuv_matrix.h"

// How much of the picture each chroma plane covers: one sample per pixel,
// per two pixels of a row, or per two by two pixels.
enum class Y4mChroma { C444, C422, C420 };

struct Y4mHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t rate = 25;  // frames per second is rate / scale; 0:0 when unknown
  uint32_t scale = 1;
  uint32_t aspectWidth = 1;  // the pixel's shape; 0:0 for unknown
  uint32_t aspectHeight = 1;
  Y4mChroma chroma = Y4mChroma::C420;
  YuvRange range = YuvRange::Video;
};

constexpr std::string_view kY4mMagic = "YUV4MPEG2";
constexpr std::string_view kY4mFrameMagic = "FRAME";
// No header or frame-header line of a sane stream is longer.
constexpr size_t kY4mMaxLine = 4096;

// The header line, newline included.
std::string FormatY4mHeader(const Y4mHeader& header);

// Sets the header's rate in lowest terms, as Y4M writers state rates
// (F30000:1001); a rate or scale of 0 is kept as it is.
void SetY4mRate(Y4mHeader& header, uint32_t rate, uint32_t scale);

// `line` without its newline. Throws FormatError for a header this reader
// does not take: another magic, no size, interlaced or another sample depth
// ("C420p10"), an unknown colour space.
Y4mHeader ParseY4mHeader(std::string_view line);

// Bytes of one frame's planes (without "FRAME\n").
uint64_t Y4mPlaneBytes(const Y4mHeader& header);
// Width and height of each chroma plane.
uint32_t Y4mChromaWidth(const Y4mHeader& header);
uint32_t Y4mChromaHeight(const Y4mHeader& header);
