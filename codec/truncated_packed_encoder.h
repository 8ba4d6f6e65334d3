// The Truncated and Packed encoders: the conversion of each group of staged
// pixels (staging.h) to a record, and the packing of the records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/staging.h"
#include "codec/zyuv_formats.h"

// One group of four staged pixels (12 bytes) in YUV 4:1:1: luma with bit 0
// cleared, the colour differences averaged over the group.
struct GroupRecord {
  uint8_t luma[4];
  int8_t blueDiff;  // U
  int8_t redDiff;   // V
};

GroupRecord MakeGroupRecord(const uint8_t* staged);

// Codes `height` bottom-up rows of blue, green, red triples, `rowStride`
// bytes apart (staged rows, 3 x width, or a 24-bit DIB's own rows), into
// `output` (FrameBytesOccupied of the variant for floor(outputWidth / 4)
// groups). Groups beyond the rows' width are never read: the group count is
// taken from the smaller of width and outputWidth. variant Truncated gives
// Truncated, any other value Packed.
void EncodeTruncatedPacked(const uint8_t* rows, size_t rowStride, uint8_t* output, uint16_t width, uint16_t height,
                           uint16_t outputWidth, FormatVariant variant);
