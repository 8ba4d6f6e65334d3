/*
 * Converts one picture to the bytes of a frame and back by calling the encoders and decoders
 * directly. FrameBytesOccupied gives the frame's size in both directions. The compressed variant
 * goes straight between pixels and frame, while the other two pass through an intermediate buffer.
 */
#include "cli/frame_codec.h"

#include <string>

#include "cli/variant_names.h"
#include "common/tool_error.h"
#include "compress/compressed_encoder.h"
#include "compress/truncated_packed_encoder.h"
#include "decompress/frame_decoders.h"
#include "decompress/yuv_to_rgb_tables.h"

std::vector<uint8_t> EncodeFrame(const Bitmap& picture, FormatVariant variant) {
  const uint16_t w = picture.width;
  const uint16_t h = picture.height;
  std::vector<uint8_t> frame(FrameBytesOccupied(variant, w, h));
  if (variant == Compressed) {
    EncodeCompressed(picture.pixels.data(), picture.bitCount, w, h, picture.colourTable.data(), frame.data());
    return frame;
  }
  // Three bytes per pixel. Starting with size_t keeps the product from being worked out in int,
  // which large pictures would overflow.
  std::vector<uint8_t> staging(size_t{3} * w * h);
  switch (picture.bitCount) {
    case 8: StageFrom8(picture.pixels.data(), staging.data(), w, h, picture.colourTable.data()); break;
    case 16: StageFrom16(picture.pixels.data(), staging.data(), w, h); break;
    // Every other depth is read as 24-bit, so callers must pass only 8, 16 or 24.
    default: StageFrom24(picture.pixels.data(), staging.data(), w, h); break;
  }
  // The masked width is rounded down to whole groups of four: 7 becomes 4, 640 stays.
  EncodeTruncatedPacked(staging.data(), frame.data(), w, h, static_cast<uint16_t>(w & ~3u), variant);
  return frame;
}

Bitmap DecodeFrame(std::span<const uint8_t> frame, FormatVariant variant, uint16_t width, uint16_t height) {
  const uint64_t needed = FrameBytesOccupied(variant, width, height);
  // The decoders get a bare pointer without a length, so this is where a short frame must be
  // stopped. Extra bytes are ignored.
  if (frame.size() < needed) {
    throw FormatError("frame of " + std::to_string(frame.size()) + " bytes is shorter than the " +
                      std::to_string(needed) + " bytes of a " + std::to_string(width) + "x" +
                      std::to_string(height) + " " + std::string(VariantName(variant)) + " frame");
  }
  std::vector<uint16_t> table(kYuvToRgbEntries);
  FillYuvToRgbTable(table.data());
  Bitmap bitmap = MakeBitmap(width, height, 16);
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
  // The last argument is the row length in bytes, two for each 16-bit word.
  ConvertUnpackedFrame(bitmap.pixels.data(), unpacked.data(), table.data(), width, height,
                       2 * UnpackedRowWords(width));
  return bitmap;
}
