// Whole frames in memory, for the message layer and for anyone else who
// codes a frame: the staging and the variant and depth switches happen
// here, so that a caller gives only what the frame is and where it goes.
#pragma once

#include <cstdint>

#include "codec/frame_decoders.h"
#include "codec/routine_choice.h"
#include "codec/staging.h"
#include "codec/zyuv_formats.h"

// An uncompressed bottom-up DIB as the encoders take it: rows padded to 4
// bytes; for 8 bits all 256 entries of its colour table (blue, green, red,
// reserved), which are read once per frame.
struct RgbInput {
  const uint8_t* pixels;
  uint16_t bitCount;  // 8, 16 or 24
  uint16_t width;
  uint16_t height;
  const uint8_t* colourTable;
};

// The input depths the encoders take.
constexpr bool EncodesDepth(uint32_t bitCount) { return bitCount == 8 || bitCount == 16 || bitCount == 24; }

// The staging EncodeFrame needs for Truncated and Packed frames of 8 and
// 16-bit input (none for Compressed frames or 24-bit rows, which are read
// in place).
constexpr uint64_t StagingBytes(uint16_t width, uint16_t height) {
  return uint64_t{kStagedPixelBytes} * width * height;
}

// Codes `input` as `variant` into `output`. Compressed frames take the
// input's width and need FrameBytesOccupied(Compressed, width, height)
// bytes; Truncated and Packed frames hold floor(min(width, outputWidth) / 4)
// groups per row (outputWidth: the output header's width) and need
// FrameBytesOccupied of that width. Any other bit count writes nothing.
void EncodeFrame(FormatVariant variant, const RgbInput& input, uint16_t outputWidth, uint8_t* staging, uint8_t* output,
                 const CodecRoutines& routines = Routines());

// The words DecodeFrame unpacks Truncated and Packed frames into.
constexpr uint64_t UnpackBytes(uint16_t width, uint16_t height) {
  return uint64_t{sizeof(uint16_t)} * UnpackedRowWords(width) * height;
}

// Decodes a frame of `variant`, H rows of floor(W / 4) groups (the caller
// checks that it is that long), into a bottom-up RGB555 bitmap with rows
// BitmapStride16(width) apart; the pixels past 4 x floor(W / 4) of each
// row are left as they were. table: the YUV to RGB555 table
// (FillYuvToRgbTable); words: UnpackBytes(width, height) bytes.
void DecodeFrame(FormatVariant variant, const uint8_t* frame, uint16_t width, uint16_t height, const uint16_t* table,
                 uint16_t* words, uint8_t* bitmap, const CodecRoutines& routines = Routines());
