// The pixels of an uncompressed DIB as the encoders read them: the row
// stride and one pixel of each accepted depth as blue, green, red.
#pragma once

#include <cstddef>
#include <cstdint>

struct Bgr {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
};

// DIB rows are padded to a multiple of 4 bytes: the bytes of one row of
// pixels of bitCount bits, and the same for whole bytes per pixel.
constexpr uint64_t DibRowBytes(uint32_t width, uint32_t bitCount) { return (uint64_t{width} * bitCount + 31) / 32 * 4; }
constexpr size_t DibStride(uint16_t width, unsigned bytesPerPixel) {
  return (size_t{width} * bytesPerPixel + 3) & ~size_t{3};
}

// Entries of 4 bytes: blue, green, red and a reserved byte nobody reads.
constexpr size_t kColourTableEntryBytes = 4;

inline Bgr PaletteColour(const uint8_t* colourTable, uint8_t index) {
  const uint8_t* entry = colourTable + size_t{index} * kColourTableEntryBytes;
  return {entry[0], entry[1], entry[2]};
}

// Reads 8-bit pixels through their colour table.
struct PaletteReader {
  const uint8_t* colourTable;
  Bgr operator()(const uint8_t* pixel) const { return PaletteColour(colourTable, *pixel); }
};

// A little-endian 5-5-5 word, red highest; bit 15 is ignored and each
// field is widened by three zero bits.
constexpr Bgr Rgb555Colour(const uint8_t* pixel) {
  const unsigned word = pixel[0] | unsigned{pixel[1]} << 8;
  return {static_cast<uint8_t>((word & 0x1Fu) << 3), static_cast<uint8_t>((word >> 5 & 0x1Fu) << 3),
          static_cast<uint8_t>((word >> 10 & 0x1Fu) << 3)};
}

inline Bgr Rgb24Colour(const uint8_t* pixel) { return {pixel[0], pixel[1], pixel[2]}; }
