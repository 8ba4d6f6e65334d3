// The tool's own BITMAPINFOHEADER-shaped record, as BMP files and AVI
// stream formats store it: 40 little-endian bytes. The driver's platform
// header has its own declaration; the tool converts at that boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kBitmapInfoHeaderBytes = 40;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;

struct BitmapInfoHeader {
  uint32_t biSize = kBitmapInfoHeaderBytes;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = kBiRgb;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;

  bool operator==(const BitmapInfoHeader&) const = default;
};

// Reads the 40 bytes at `bytes`; the caller has checked they are there.
BitmapInfoHeader LoadBitmapInfoHeader(const uint8_t* bytes);
// Appends exactly 40 bytes; biSize is written as it stands.
void AppendBitmapInfoHeader(std::vector<uint8_t>& out, const BitmapInfoHeader& header);
