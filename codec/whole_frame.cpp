/*
 * Encoding and decoding of one whole frame are routed here to the routines of the table passed in,
 * so plain and vector paths share the same switches. Encoding passes Truncated and Packed input
 * through a staging step first, while Compressed input goes straight to its encoder. No state is
 * kept between calls, and the caller owns every buffer.
 */
#include "codec/whole_frame.h"

#include <cstddef>

#include "codec/dib_pixels.h"

namespace {

// The rows the Truncated and Packed encoder reads: 8 and 16-bit pixels
// staged as blue, green, red triples; 24-bit rows as they are, since they
// already hold such triples.
struct EncoderRows {
  const uint8_t* rows;
  size_t stride;
};

// The returned rows point into either `staging` or the input itself, so both must outlive the
// encoding.
EncoderRows StageFrame(const RgbInput& input, uint8_t* staging, const CodecRoutines& routines) {
  // Staged rows are tightly packed: 5 pixels take 15 bytes, where a 24-bit DIB row is padded to
  // 16.
  const EncoderRows staged{staging, size_t{kStagedPixelBytes} * input.width};
  switch (input.bitCount) {
    case 8: routines.stageFrom8(input.pixels, staging, input.width, input.height, input.colourTable); return staged;
    case 16: routines.stageFrom16(input.pixels, staging, input.width, input.height); return staged;
    default: return {input.pixels, DibStride(input.width, kStagedPixelBytes)};
  }
}

}  // namespace

void EncodeFrame(FormatVariant variant, const RgbInput& input, uint16_t outputWidth, uint8_t* staging, uint8_t* output,
                 const CodecRoutines& routines) {
  // Must come first, as StageFrame's default case would read any other depth as 24-bit rows.
  if (!EncodesDepth(input.bitCount)) return;
  if (variant == FormatVariant::Compressed) {
    routines.encodeCompressed(input.pixels, input.bitCount, input.width, input.height, input.colourTable, output);
    return;
  }
  const EncoderRows rows = StageFrame(input, staging, routines);
  routines.encodeTruncatedPacked(rows.rows, rows.stride, output, input.width, input.height, outputWidth, variant);
}

void DecodeFrame(FormatVariant variant, const uint8_t* frame, uint16_t width, uint16_t height, const uint16_t* table,
                 uint16_t* words, uint8_t* bitmap, const CodecRoutines& routines) {
  using enum FormatVariant;
  switch (variant) {
    // Only this variant leaves `words` unused.
    case Compressed: routines.decodeCompressedFrame(bitmap, frame, table, width, height); return;
    case Truncated: routines.decodeTruncatedFrame(bitmap, frame, words, table, width, height); return;
    case Packed: routines.decodePackedFrame(bitmap, frame, words, table, width, height); return;
  }
}
