// The Truncated and Packed encoders: the conversion of each group of staged
// pixels (staging.h) to a record, and the packing of the records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/staging.h"
#include "codec/zyuv_formats.h"

// The conversion of the staged pixels, shared by the plain encoder and its twin.
namespace truncated_packed {

// Luma weights in 256ths; they add up to the scale, so luma fits a byte.
inline constexpr unsigned kRedWeight = 77;
inline constexpr unsigned kGreenWeight = 150;
inline constexpr unsigned kBlueWeight = 29;
inline constexpr unsigned kWeightShift = 8;
static_assert(kRedWeight + kGreenWeight + kBlueWeight == 1u << kWeightShift);

// Colour-difference scales in 256ths, applied to the group's mean: its sum
// over the four pixels shifted right by two.
inline constexpr int kBlueDiffScale = 141;
inline constexpr int kRedDiffScale = 181;
inline constexpr unsigned kGroupMeanShift = 2;
static_assert(1u << kGroupMeanShift == kPixelsPerGroup);

}  // namespace truncated_packed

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
void EncodeTruncatedPacked(const uint8_t* rows, size_t rowStride, uint8_t* output, uint16_t width,
                           uint16_t height, uint16_t outputWidth, uint8_t variant);
