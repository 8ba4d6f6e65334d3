// The Truncated and Packed encoders. Each group is converted and packed in
// one step, which writes the same frame as converting all records first.
#include "codec/truncated_packed_encoder.h"

#include <algorithm>
#include <cstddef>

#include "codec/colour_weights.h"
#include "codec/dib_pixels.h"

namespace {

// Inline, so that the record stays in registers on its way to the packer.
inline GroupRecord ConvertGroup(const uint8_t* staged) {
  GroupRecord record;
  int blueSum = 0;
  int redSum = 0;
  for (unsigned k = 0; k < kPixelsPerGroup; ++k, staged += kStagedPixelBytes) {
    const unsigned blue = staged[0];
    const unsigned green = staged[1];
    const unsigned red = staged[2];
    const LumaTables<uint16_t>& t = kTruncatedPackedLumaTables;
    const unsigned weighted = t.red[red] + t.green[green] + t.blue[blue];
    const unsigned luma = (weighted >> kTruncatedPackedShift) & ~1u;
    record.luma[k] = static_cast<uint8_t>(luma);
    blueSum += static_cast<int>(blue) - static_cast<int>(luma);
    redSum += static_cast<int>(red) - static_cast<int>(luma);
  }
  // Arithmetic shifts: every division rounds toward minus infinity.
  const TruncatedPackedChroma& c = kTruncatedPackedChroma;
  record.blueDiff = static_cast<int8_t>((blueSum >> c.meanShift) * c.blueScale >> kTruncatedPackedShift);
  record.redDiff = static_cast<int8_t>((redSum >> c.meanShift) * c.redScale >> kTruncatedPackedShift);
  return record;
}

uint8_t LowByte(int value) { return static_cast<uint8_t>(value); }

// C1, C0, C3, C2: three bits of a colour difference over five of luma.
void PackTruncated(const GroupRecord& record, uint8_t* out) {
  const unsigned u = static_cast<uint8_t>(record.blueDiff);
  const unsigned v = static_cast<uint8_t>(record.redDiff);
  out[0] = LowByte((v & 0xE0) | record.luma[1] >> 3);
  out[1] = LowByte((u & 0xE0) | record.luma[0] >> 3);
  out[2] = LowByte(((v << 3) & 0xE0) | record.luma[3] >> 3);
  out[3] = LowByte(((u << 3) & 0xE0) | record.luma[2] >> 3);
}

// Four 12-bit codes (two bits each of U and V over the pixel's luma) in
// three little-endian words.
void PackPacked(const GroupRecord& record, uint8_t* out) {
  const unsigned u = static_cast<uint8_t>(record.blueDiff);
  const unsigned v = static_cast<uint8_t>(record.redDiff);
  const unsigned y0 = record.luma[0];
  const unsigned y2 = record.luma[2];
  out[0] = LowByte(((y0 << 4) & 0xF0) | ((u >> 2) & 0x0C) | ((v >> 4) & 0x03));
  out[1] = LowByte((u & 0xC0) | ((v >> 2) & 0x30) | y0 >> 4);
  out[2] = LowByte(((u << 4) & 0xC0) | ((v << 2) & 0x30) | y2 >> 4);
  out[3] = record.luma[1];
  out[4] = record.luma[3];
  out[5] = LowByte(((y2 << 4) & 0xF0) | ((u << 2) & 0x08) | (v & 0x02));
}

// Staged rows are taken from the last to the first, so that the bottom-up
// picture comes out top-down.
template <void Pack(const GroupRecord&, uint8_t*), unsigned kGroupBytes>
void EncodeFrame(const uint8_t* rows, size_t stride, uint8_t* output, uint16_t height, unsigned groups) {
  const size_t groupStride = kPixelsPerGroup * kStagedPixelBytes;
  for (size_t row = height; row-- > 0;) {
    const uint8_t* staged = rows + row * stride;
    for (unsigned g = 0; g < groups; ++g, staged += groupStride, output += kGroupBytes) {
      Pack(ConvertGroup(staged), output);
    }
  }
}

}  // namespace

GroupRecord MakeGroupRecord(const uint8_t* staged) { return ConvertGroup(staged); }

void EncodeTruncatedPacked(const uint8_t* rows, size_t rowStride, uint8_t* output, uint16_t width, uint16_t height,
                           uint16_t outputWidth, FormatVariant variant) {
  const unsigned groups = std::min(width, outputWidth) / kPixelsPerGroup;
  if (variant == FormatVariant::Truncated) {
    EncodeFrame<PackTruncated, kTruncatedGroupBytes>(rows, rowStride, output, height, groups);
  } else {
    EncodeFrame<PackPacked, kPackedGroupBytes>(rows, rowStride, output, height, groups);
  }
}
