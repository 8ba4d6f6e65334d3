// uploadFormat: which upload routine a draw sequence's frames take, from
// the format given at DrawBegin.
#pragma once

#include <cstdint>

#include "codec/zyuv_formats.h"
#include "platform/platform.h"

constexpr uint16_t kUploadFormatBase = 100;  // 100 + biBitCount
// Compressed frames also state 16 bits, so 116 would take them for 16-bit
// RGB; they have a number of their own below the RGB ones.
constexpr uint16_t kUploadCompressed = 106;
constexpr uint16_t kUploadRgb8 = kUploadFormatBase + 8;
constexpr uint16_t kUploadRgb16 = kUploadFormatBase + 16;
constexpr uint16_t kUploadTruncated = kUploadFormatBase + kBitCountTruncated;
constexpr uint16_t kUploadPacked = kUploadFormatBase + kBitCountPacked;
constexpr uint16_t kUploadRgb24 = kUploadFormatBase + 24;
constexpr uint16_t kUploadRgb32 = kUploadFormatBase + 32;

inline uint16_t UploadFormatOf(const BITMAPINFOHEADER& format) {
  if (format.biCompression != BI_RGB && format.biBitCount == kBitCountCompressed) return kUploadCompressed;
  return static_cast<uint16_t>(kUploadFormatBase + format.biBitCount);
}

// zyuv frames: the board takes their YUV words without conversion.
constexpr bool IsYuvUpload(uint16_t uploadFormat) {
  return uploadFormat == kUploadCompressed || uploadFormat == kUploadTruncated || uploadFormat == kUploadPacked;
}
