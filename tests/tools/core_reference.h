// What the codec core itself makes of a picture or a frame, called
// directly: the reference the tool's frames through the driver must equal.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "codec/compressed_encoder.h"
#include "codec/dib_pixels.h"
#include "codec/frame_decoders.h"
#include "codec/truncated_packed_encoder.h"
#include "codec/yuv_to_rgb_tables.h"
#include "codec/zyuv_formats.h"
#include "image/bitmap.h"

// The frame of a picture of any width: floor(width / 4) groups per row.
inline std::vector<uint8_t> CoreEncode(const Bitmap& picture, FormatVariant variant) {
  const uint16_t w = picture.width;
  const uint16_t h = picture.height;
  std::vector<uint8_t> frame(FrameBytesOccupied(variant, w, h));
  if (variant == Compressed) {
    EncodeCompressed(picture.pixels.data(), picture.bitCount, w, h, picture.colourTable.data(), frame.data());
    return frame;
  }
  std::vector<uint8_t> staging(size_t{3} * w * h);
  const uint8_t* rows = staging.data();
  size_t rowStride = size_t{3} * w;
  switch (picture.bitCount) {
    case 8: StageFrom8(picture.pixels.data(), staging.data(), w, h, picture.colourTable.data()); break;
    case 16: StageFrom16(picture.pixels.data(), staging.data(), w, h); break;
    default:  // 24-bit rows are coded in place
      rows = picture.pixels.data();
      rowStride = DibStride(w, 3);
      break;
  }
  EncodeTruncatedPacked(rows, rowStride, frame.data(), w, h, static_cast<uint16_t>(w & ~3u), variant);
  return frame;
}

// The 16-bit 5-5-5 picture of a frame; `into` gives the bytes of the
// columns the decoder leaves alone.
inline Bitmap CoreDecode(std::span<const uint8_t> frame, FormatVariant variant, uint16_t width, uint16_t height,
                         uint8_t fill = 0) {
  std::vector<uint16_t> table(kYuvToRgbEntries);
  FillYuvToRgbTable(table.data());
  Bitmap bitmap = MakeBitmap(width, height, 16);
  std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), fill);
  if (variant == Compressed) {
    DecodeCompressedFrame(bitmap.pixels.data(), frame.data(), table.data(), width, height);
    return bitmap;
  }
  std::vector<uint16_t> unpacked(size_t{UnpackedRowWords(width)} * height);
  if (variant == Truncated) {
    UnpackTruncatedFrame(frame.data(), unpacked.data(), width, height);
  } else {
    UnpackPackedFrame(frame.data(), unpacked.data(), width, height);
  }
  ConvertUnpackedFrame(bitmap.pixels.data(), unpacked.data(), table.data(), width, height, 2 * UnpackedRowWords(width));
  return bitmap;
}
