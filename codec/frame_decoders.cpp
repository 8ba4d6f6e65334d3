#include "codec/frame_decoders.h"

#include <cstddef>
#include <cstring>

#include "codec/compressed_rows.h"
#include "codec/unpacked_groups.h"
#include "codec/zyuv_formats.h"

namespace {

uint32_t High(uint8_t byte) { return uint32_t(byte) >> 4; }
uint32_t Low(uint8_t byte) { return uint32_t(byte) & 15u; }

// The luma part of a table index: Y bits 7-3 above the 10-bit chroma index.
uint32_t LumaIndex(uint8_t luma) { return (luma & 0xF8u) << 7; }

// One table read per pixel; the chroma index is shared by the whole group.
void StoreGroup(uint8_t* out, const uint16_t* table, uint32_t chromaIndex, const uint8_t (&luma)[kPixelsPerGroup]) {
  for (unsigned k = 0; k < kPixelsPerGroup; ++k) {
    const uint16_t pixel = table[LumaIndex(luma[k]) | chromaIndex];
    std::memcpy(out + 2 * k, &pixel, sizeof pixel);
  }
}

// The Compressed variant stores chroma offset by 128; the table wants two's complement.
uint32_t OffsetChromaIndex(uint8_t u, uint8_t v) { return uint32_t(u ^ 0x80u) >> 3 << 5 | uint32_t(v ^ 0x80u) >> 3; }

// Unpacked words carry U and V bits 7-3 in the nibbles of pixels 0, 1 and 2.
uint32_t UnpackedChromaIndex(const uint16_t* words) {
  const uint32_t n0 = words[0] >> 12;
  const uint32_t n1 = words[1] >> 12;
  const uint32_t n2 = words[2] >> 12;
  const uint32_t u = (n0 >> 2) << 3 | (n1 >> 2) << 1 | n2 >> 3;
  const uint32_t v = (n0 & 3u) << 3 | (n1 & 3u) << 1 | (n2 >> 1 & 1u);
  return u << 5 | v;
}

// Y1 to Y3 of a group from its codes in byte 1 (low nibble) and byte 2; sums wrap.
void DecodeLumaTail(const uint8_t* in, const CompressedDeltas& deltas, CompressedSamples& running,
                    uint8_t (&luma)[kPixelsPerGroup]) {
  luma[0] = running.y;
  running.y = static_cast<uint8_t>(running.y + deltas.luma[Low(in[1])]);
  luma[1] = running.y;
  running.y = static_cast<uint8_t>(running.y + deltas.luma[Low(in[2])]);
  luma[2] = running.y;
  running.y = static_cast<uint8_t>(running.y + deltas.luma[High(in[2])]);
  luma[3] = running.y;
}

void DecodeCompressedRow(uint8_t* out, const uint8_t* in, uint32_t groups, const uint16_t* table,
                         const CompressedDeltas& deltas) {
  CompressedSamples running = RowStartSamples(in);
  uint8_t luma[kPixelsPerGroup];
  DecodeLumaTail(in, deltas, running, luma);
  StoreGroup(out, table, OffsetChromaIndex(running.u, running.v), luma);
  for (uint32_t g = 1; g < groups; ++g) {
    in += kCompressedGroupBytes;
    out += 2 * kPixelsPerGroup;
    running.y = static_cast<uint8_t>(running.y + deltas.luma[Low(in[0])]);
    running.u = static_cast<uint8_t>(running.u + deltas.chroma[High(in[0])]);
    running.v = static_cast<uint8_t>(running.v + deltas.chroma[High(in[1])]);
    DecodeLumaTail(in, deltas, running, luma);
    StoreGroup(out, table, OffsetChromaIndex(running.u, running.v), luma);
  }
}

void ConvertUnpackedRow(uint8_t* out, const uint16_t* in, uint32_t groups, const uint16_t* table) {
  for (uint32_t g = 0; g < groups; ++g) {
    const uint8_t luma[kPixelsPerGroup] = {static_cast<uint8_t>(in[0]), static_cast<uint8_t>(in[1]),
                                           static_cast<uint8_t>(in[2]), static_cast<uint8_t>(in[3])};
    StoreGroup(out, table, UnpackedChromaIndex(in), luma);
    in += kPixelsPerGroup;
    out += 2 * kPixelsPerGroup;
  }
}

template <UnpackedGroup Unpack(const uint8_t*), unsigned kGroupBytes>
void UnpackGroups(const uint8_t* source, uint16_t* destination, uint16_t width, uint16_t height) {
  // Rows are unpadded on both sides, so the frame is one run of groups.
  const size_t groups = size_t{width / kPixelsPerGroup} * height;
  // Indexed stores, so that the compiler can code several groups at once.
  for (size_t g = 0; g < groups; ++g) {
    const UnpackedGroup group = Unpack(source + g * kGroupBytes);
    for (unsigned k = 0; k < kPixelsPerGroup; ++k) destination[g * kPixelsPerGroup + k] = group.words[k];
  }
}

}  // namespace

void DecodeCompressedFrame(uint8_t* destination, const uint8_t* source, const uint16_t* table, uint16_t width,
                           uint16_t height) {
  const uint32_t groups = width / kPixelsPerGroup;
  if (groups == 0 || height == 0) return;
  const CompressedDeltas deltas = DeltasOfFrame(source);
  const size_t rowBytes = size_t{kCompressedGroupBytes} * groups;
  const size_t stride = BitmapStride16(width);
  const uint8_t* rows = source + kCompressedHeaderBytes;
  // Stored rows run top-down, the bitmap bottom-up.
  for (size_t r = 0; r < height; ++r) {
    DecodeCompressedRow(destination + r * stride, rows + (height - 1 - r) * rowBytes, groups, table, deltas);
  }
}

void UnpackTruncatedFrame(const uint8_t* source, uint16_t* destination, uint16_t width, uint16_t height) {
  UnpackGroups<UnpackTruncatedGroup, kTruncatedGroupBytes>(source, destination, width, height);
}

void UnpackPackedFrame(const uint8_t* source, uint16_t* destination, uint16_t width, uint16_t height) {
  UnpackGroups<UnpackPackedGroup, kPackedGroupBytes>(source, destination, width, height);
}

void ConvertUnpackedFrame(uint8_t* destination, const uint16_t* source, const uint16_t* table, uint16_t width,
                          uint16_t height, uint32_t sourceRowBytes) {
  const uint32_t groups = width / kPixelsPerGroup;
  if (groups == 0 || height == 0) return;
  const size_t sourceRowWords = sourceRowBytes / sizeof(uint16_t);
  // Rows land at the bitmap's own stride, so widths that are not a multiple
  // of 4 keep their rows apart; the pixels past 4 x groups stay untouched.
  const size_t stride = BitmapStride16(width);
  for (size_t r = 0; r < height; ++r) {
    ConvertUnpackedRow(destination + r * stride, source + (height - 1 - r) * sourceRowWords, groups, table);
  }
}

void DecodeTruncatedFrame(uint8_t* destination, const uint8_t* source, uint16_t* words, const uint16_t* table,
                          uint16_t width, uint16_t height) {
  UnpackTruncatedFrame(source, words, width, height);
  ConvertUnpackedFrame(destination, words, table, width, height, 2u * UnpackedRowWords(width));
}

void DecodePackedFrame(uint8_t* destination, const uint8_t* source, uint16_t* words, const uint16_t* table,
                       uint16_t width, uint16_t height) {
  UnpackPackedFrame(source, words, width, height);
  ConvertUnpackedFrame(destination, words, table, width, height, 2u * UnpackedRowWords(width));
}
