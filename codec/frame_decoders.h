// The frame decoders: zyuv frames to bottom-up 16-bit RGB555 bitmaps.
// They trust the geometry given and read exactly the bytes of H rows of
// floor(W / 4) groups; callers check that the frame is that long.
#pragma once

#include <cstdint>

// Output rows lie BitmapStride16(width) bytes apart, last stored row first.
// Each receives 4 x floor(W / 4) pixels; the rest of the row is left as it was.
constexpr uint32_t BitmapStride16(uint16_t width) { return (2u * width + 3u) & ~3u; }

// Words per row of the unpacked layout: 4 x floor(W / 4).
constexpr uint32_t UnpackedRowWords(uint16_t width) { return width & ~3u; }

void DecodeCompressedFrame(uint8_t* destination, const uint8_t* source, const uint16_t* table, uint16_t width,
                           uint16_t height);
void UnpackTruncatedFrame(const uint8_t* source, uint16_t* destination, uint16_t width, uint16_t height);
void UnpackPackedFrame(const uint8_t* source, uint16_t* destination, uint16_t width, uint16_t height);
// sourceRowBytes: the distance between unpacked rows (2 x UnpackedRowWords).
void ConvertUnpackedFrame(uint8_t* destination, const uint16_t* source, const uint16_t* table, uint16_t width,
                          uint16_t height, uint32_t sourceRowBytes);

// A Truncated or Packed frame: unpacked into `words` (H x UnpackedRowWords
// words), then converted.
void DecodeTruncatedFrame(uint8_t* destination, const uint8_t* source, uint16_t* words, const uint16_t* table,
                          uint16_t width, uint16_t height);
void DecodePackedFrame(uint8_t* destination, const uint8_t* source, uint16_t* words, const uint16_t* table,
                       uint16_t width, uint16_t height);
