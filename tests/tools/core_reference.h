// What the codec core itself makes of a picture or a frame, called
// directly: the reference the tool's frames through the driver must equal.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "codec/whole_frame.h"
#include "codec/yuv_to_rgb_tables.h"
#include "codec/zyuv_formats.h"
#include "media/image/bitmap.h"

// The frame of a picture of any width: floor(width / 4) groups per row.
inline std::vector<uint8_t> CoreEncode(const Bitmap& picture, FormatVariant variant) {
  const uint16_t w = picture.width;
  const uint16_t h = picture.height;
  std::vector<uint8_t> frame(FrameBytesOccupied(variant, w, h));
  std::vector<uint8_t> staging(StagingBytes(w, h));
  const RgbInput input{picture.pixels.data(), picture.bitCount, w, h, picture.colourTable.data()};
  EncodeFrame(variant, input, static_cast<uint16_t>(w & ~3u), staging.data(), frame.data(), PlainRoutines());
  return frame;
}

// The 16-bit 5-5-5 picture of a frame; `fill` gives the bytes of the
// columns the decoder leaves alone.
inline Bitmap CoreDecode(std::span<const uint8_t> frame, FormatVariant variant, uint16_t width, uint16_t height,
                         uint8_t fill = 0) {
  std::vector<uint16_t> table(kYuvToRgbEntries);
  FillYuvToRgbTable(table.data());
  Bitmap bitmap = MakeBitmap(width, height, 16);
  std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), fill);
  std::vector<uint16_t> words(UnpackBytes(width, height) / 2);
  DecodeFrame(variant, frame.data(), width, height, table.data(), words.data(), bitmap.pixels.data(), PlainRoutines());
  return bitmap;
}
