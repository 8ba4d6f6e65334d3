// The pictures that the Wine tests code through the DLL and that the hosted
// build codes for reference: both sides make them from this header alone.
#pragma once

#include <cstddef>
#include <cstdint>

struct FrameCase {
  const char* name;
  int32_t width;
  int32_t height;
  uint16_t bitCount;
};

// Widths that are multiples of 4 (the compressor proposes a width rounded
// down to one, and then refuses to code the pair); some of them pad the rows
// of the Packed layout or of the RGB pictures. The wider ones take the
// vector twins through whole batches of groups and a rest.
inline constexpr FrameCase kFrameCases[] = {
    {"24-bit 64x48", 64, 48, 24}, {"24-bit 28x7", 28, 7, 24}, {"16-bit 36x5", 36, 5, 16},
    {"16-bit 4x1", 4, 1, 16},     {"8-bit 20x3", 20, 3, 8},   {"24-bit 324x17", 324, 17, 24},
    {"16-bit 196x9", 196, 9, 16}, {"8-bit 260x5", 260, 5, 8},
};
inline constexpr int kVariantCount = 3;
inline constexpr const char* kVariantNames[kVariantCount] = {"Truncated", "Packed", "Compressed"};
inline constexpr int kPaletteEntries = 256;
inline constexpr uint8_t kSentinel = 0x88;

inline constexpr uint32_t DibStride(int32_t width, uint16_t bitCount) {
  return (static_cast<uint32_t>(width) * bitCount + 31u) / 32u * 4u;
}
inline constexpr uint32_t DibBytes(const FrameCase& c) {
  return DibStride(c.width, c.bitCount) * static_cast<uint32_t>(c.height);
}

// A picture with colour and detail in every row: byte i of the pixel array.
inline constexpr uint8_t PictureByte(size_t i, uint32_t stride) {
  return static_cast<uint8_t>((i * 37 + (i / stride) * 11) ^ (i >> 5));
}
// Palette entry i as blue, green, red, reserved.
inline constexpr uint32_t PaletteEntry(int i) {
  const auto u = static_cast<uint32_t>(i);
  return u | (255u - u) << 8 | ((u * 7u) & 0xFFu) << 16;
}

// The reference file holds, for each case and then each variant in order:
// the compressed frame's header (40 bytes), the size of the output buffer
// and its bytes (sentinel-filled before the call), the decompressed frame's
// header, and the size and bytes of its buffer. Sizes are little-endian
// 32-bit.
inline constexpr uint32_t kHeaderBytes = 40;
// Room past the stated size in each output buffer, to show what stays untouched.
inline constexpr uint32_t kSlackBytes = 64;
