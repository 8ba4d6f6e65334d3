// The Compressed-variant encoder: per row, absolute values in the first
// group, then 4-bit steps of deltaSteps against three running predictors.
#include "codec/compressed_encoder.h"

#include <cstddef>
#include <cstring>

#include "codec/dib_pixels.h"
#include "codec/rgb_to_yuv.h"
#include "codec/rgb_to_yuv_inline.h"
#include "codec/zyuv_formats.h"

// Indexed by (target - predictor) modulo 256, sixteen entries a line. The
// ranges are fixed, not nearest-step: a difference of 4 takes +8.
constexpr uint8_t quantiserTable[256] = {
    0,  0,  0,  0,  1,  1,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  2,  2,  2,  2,  3,  3,  3,  3,  3,  3,  3,  3,  3,
    3,  3,  3,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,
    5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,
    6,  6,  6,  6,  6,  6,  6,  6,  6,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,
    7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,
    9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 14, 14, 14, 14, 14, 14, 14, 14, 15, 15, 15, 15,
};

namespace {

using rgb_to_yuv_inline::ConvertPalette;
using rgb_to_yuv_inline::FetchGroup;
using rgb_to_yuv_inline::FetchGroup555;
using rgb_to_yuv_inline::PaletteYuv;

constexpr unsigned kCodeMask = 15;
constexpr int kHalfTurn = 128;

// deltaSteps[quantiserTable[d]] for every difference d: the step of the
// table's code in one load, off the path of the next predictor.
struct StepTable {
  int8_t step[256];
};

constexpr StepTable MakeStepTable() {
  StepTable table{};
  for (unsigned d = 0; d < 256; ++d) table.step[d] = deltaSteps[quantiserTable[d]];
  return table;
}

constexpr StepTable kStepOfDifference = MakeStepTable();

QuantisedStep Step(unsigned code, uint8_t predictor) {
  return {static_cast<uint8_t>(code), static_cast<uint8_t>(predictor + deltaSteps[code])};
}

inline QuantisedStep Quantise(uint8_t target, uint8_t predictor) {
  const auto difference = static_cast<uint8_t>(target - predictor);
  const unsigned code = quantiserTable[difference];
  const auto trial = static_cast<uint8_t>(predictor + kStepOfDifference.step[difference]);
  // A step that wrapped past 0 or 255 lands far from the target: the
  // neighbouring code then steps the other way round.
  const int miss = target - trial;
  if (miss > -kHalfTurn && miss < kHalfTurn) [[likely]]
    return {static_cast<uint8_t>(code), trial};
  return Step((miss > 0 ? code - 1 : code + 1) & kCodeMask, predictor);
}

// The first group of a row stores Y0, U and V as their top nibble.
constexpr unsigned kNibbleShift = 4;

// U and V rounded to the nearest multiple of 16 that a nibble can hold.
uint8_t RoundedToNibble(uint8_t sample) {
  return sample < 248 ? static_cast<uint8_t>((sample + 8) & 0xF0) : uint8_t{240};
}

uint8_t PackNibbles(unsigned low, unsigned high) { return static_cast<uint8_t>(low | high << kNibbleShift); }

void WriteHeader(uint8_t* output) {
  CompressedFrameHeader header{};
  std::memcpy(header.magic, kCompressedMagic, sizeof header.magic);
  std::memcpy(header.lumaDeltas, deltaSteps, sizeof header.lumaDeltas);
  std::memcpy(header.chromaDeltas, deltaSteps, sizeof header.chromaDeltas);
  std::memcpy(output, &header, sizeof header);
}

// The three running predictors of a row.
struct Predictors {
  uint8_t luma;
  uint8_t u;
  uint8_t v;
};

// Y0, U and V as their top nibble (U and V rounded), Y1 to Y3 as steps.
inline uint8_t* CodeFirstGroup(const YuvGroup& group, Predictors& predictors, uint8_t* out) {
  const unsigned y0 = group.y[0] >> kNibbleShift;
  predictors.u = RoundedToNibble(group.u);
  predictors.v = RoundedToNibble(group.v);
  const QuantisedStep c1 = Quantise(group.y[1], static_cast<uint8_t>(y0 << kNibbleShift));
  const QuantisedStep c2 = Quantise(group.y[2], c1.predictor);
  const QuantisedStep c3 = Quantise(group.y[3], c2.predictor);
  predictors.luma = c3.predictor;
  out[0] = static_cast<uint8_t>(predictors.u + y0);
  out[1] = static_cast<uint8_t>(predictors.v + c1.code);
  out[2] = PackNibbles(c2.code, c3.code);
  return out + kCompressedGroupBytes;
}

inline uint8_t* CodeGroup(const YuvGroup& group, Predictors& predictors, uint8_t* out) {
  const QuantisedStep c0 = Quantise(group.y[0], predictors.luma);
  const QuantisedStep c1 = Quantise(group.y[1], c0.predictor);
  const QuantisedStep c2 = Quantise(group.y[2], c1.predictor);
  const QuantisedStep c3 = Quantise(group.y[3], c2.predictor);
  const QuantisedStep cu = Quantise(group.u, predictors.u);
  const QuantisedStep cv = Quantise(group.v, predictors.v);
  predictors = {c3.predictor, cu.predictor, cv.predictor};
  out[0] = PackNibbles(c0.code, cu.code);
  out[1] = PackNibbles(c1.code, cv.code);
  out[2] = PackNibbles(c2.code, c3.code);
  return out + kCompressedGroupBytes;
}

// One row, left to right; returns the end of the bytes written. The fetch
// is inline, so the next group's conversion overlaps this group's coding.
template <class Fetch>
uint8_t* EncodeRow(const uint8_t* pixels, unsigned groups, size_t bytesPerGroup, Fetch fetch, uint8_t* out) {
  Predictors predictors{};
  out = CodeFirstGroup(fetch(pixels), predictors, out);
  for (unsigned g = 1; g < groups; ++g) {
    out = CodeGroup(fetch(pixels + g * bytesPerGroup), predictors, out);
  }
  return out;
}

// Input rows are taken from the last in memory to the first, so that the
// bottom-up picture comes out top-down.
template <class Fetch>
void EncodeRows(const uint8_t* pixels, unsigned bytesPerPixel, uint16_t width, uint16_t height, Fetch fetch,
                uint8_t* out) {
  const unsigned groups = width / kPixelsPerGroup;
  const size_t stride = DibStride(width, bytesPerPixel);
  const size_t bytesPerGroup = size_t{kPixelsPerGroup} * bytesPerPixel;
  for (size_t row = height; row-- > 0;) {
    out = EncodeRow(pixels + row * stride, groups, bytesPerGroup, fetch, out);
  }
}

}  // namespace

QuantisedStep QuantiseStep(uint8_t target, uint8_t predictor) { return Quantise(target, predictor); }

void EncodeCompressed(const uint8_t* pixels, uint16_t bitCount, uint16_t width, uint16_t height,
                      const uint8_t* colourTable, uint8_t* output) {
  if (bitCount != 8 && bitCount != 16 && bitCount != 24) return;
  WriteHeader(output);
  if (width < kPixelsPerGroup) return;
  uint8_t* rows = output + kCompressedHeaderBytes;
  if (bitCount == 8) {
    PaletteYuv palette;
    ConvertPalette(colourTable, palette);
    const auto fetch = [&palette](const uint8_t* group) { return FetchGroup(group, palette); };
    EncodeRows(pixels, 1, width, height, fetch, rows);
  } else if (bitCount == 16) {
    EncodeRows(pixels, 2, width, height, FetchGroup555, rows);
  } else {
    const auto fetch = [](const uint8_t* group) { return FetchGroup(group, 3, Rgb24Colour); };
    EncodeRows(pixels, 3, width, height, fetch, rows);
  }
}
