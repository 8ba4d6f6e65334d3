// The Compressed-variant encoder: per row, absolute values in the first
// group, then 4-bit steps of deltaSteps against three running predictors.
#include "compress/compressed_encoder.h"

#include <cstddef>
#include <cstring>

#include "compress/dib_pixels.h"
#include "compress/rgb_to_yuv.h"
#include "compress/zyuv_formats.h"

// Indexed by (target - predictor) modulo 256, sixteen entries a line. The
// ranges are fixed, not nearest-step: a difference of 4 takes +8.
const uint8_t quantiserTable[256] = {
     0,  0,  0,  0,  1,  1,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,
     2,  2,  2,  2,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,
     4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,
     5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,  5,
     5,  5,  5,  5,  5,  5,  5,  5,  6,  6,  6,  6,  6,  6,  6,  6,
     6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,
     7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,
     7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,
     9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,
     9,  9,  9,  9,  9,  9,  9,  9, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 13, 13, 13,
    13, 13, 13, 13, 14, 14, 14, 14, 14, 14, 14, 14, 15, 15, 15, 15,
};

namespace {

constexpr unsigned kCodeMask = 15;
constexpr int kHalfTurn = 128;

QuantisedStep Step(unsigned code, uint8_t predictor) {
  return {static_cast<uint8_t>(code), static_cast<uint8_t>(predictor + deltaSteps[code])};
}

// The first group of a row stores Y0, U and V as their top nibble.
constexpr unsigned kNibbleShift = 4;

// U and V rounded to the nearest multiple of 16 that a nibble can hold.
uint8_t RoundedToNibble(uint8_t sample) {
  return sample < 248 ? static_cast<uint8_t>((sample + 8) & 0xF0) : uint8_t{240};
}

uint8_t PackNibbles(unsigned low, unsigned high) {
  return static_cast<uint8_t>(low | high << kNibbleShift);
}

void WriteHeader(uint8_t* output) {
  CompressedFrameHeader header{};
  std::memcpy(header.magic, kCompressedMagic, sizeof header.magic);
  std::memcpy(header.lumaDeltas, deltaSteps, sizeof header.lumaDeltas);
  std::memcpy(header.chromaDeltas, deltaSteps, sizeof header.chromaDeltas);
  std::memcpy(output, &header, sizeof header);
}

// One row, left to right; returns the end of the bytes written.
template <class Fetch>
uint8_t* EncodeRow(const uint8_t* pixels, unsigned groups, size_t bytesPerGroup, Fetch fetch,
                   uint8_t* out) {
  YuvGroup group = fetch(pixels);
  const unsigned y0 = group.y[0] >> kNibbleShift;
  uint8_t luma = static_cast<uint8_t>(y0 << kNibbleShift);
  uint8_t u = RoundedToNibble(group.u);
  uint8_t v = RoundedToNibble(group.v);
  QuantisedStep y1 = QuantiseStep(group.y[1], luma);
  QuantisedStep y2 = QuantiseStep(group.y[2], y1.predictor);
  QuantisedStep y3 = QuantiseStep(group.y[3], y2.predictor);
  luma = y3.predictor;
  out[0] = static_cast<uint8_t>(u + y0);
  out[1] = static_cast<uint8_t>(v + y1.code);
  out[2] = PackNibbles(y2.code, y3.code);
  out += kCompressedGroupBytes;

  for (unsigned g = 1; g < groups; ++g) {
    group = fetch(pixels + g * bytesPerGroup);
    const QuantisedStep c0 = QuantiseStep(group.y[0], luma);
    const QuantisedStep c1 = QuantiseStep(group.y[1], c0.predictor);
    const QuantisedStep c2 = QuantiseStep(group.y[2], c1.predictor);
    const QuantisedStep c3 = QuantiseStep(group.y[3], c2.predictor);
    const QuantisedStep cu = QuantiseStep(group.u, u);
    const QuantisedStep cv = QuantiseStep(group.v, v);
    luma = c3.predictor;
    u = cu.predictor;
    v = cv.predictor;
    out[0] = PackNibbles(c0.code, cu.code);
    out[1] = PackNibbles(c1.code, cv.code);
    out[2] = PackNibbles(c2.code, c3.code);
    out += kCompressedGroupBytes;
  }
  return out;
}

// Input rows are taken from the last in memory to the first, so that the
// bottom-up picture comes out top-down.
template <class Fetch>
void EncodeFrame(const uint8_t* pixels, unsigned bytesPerPixel, uint16_t width, uint16_t height,
                 Fetch fetch, uint8_t* output) {
  WriteHeader(output);
  const unsigned groups = width / kPixelsPerGroup;
  if (groups == 0) return;
  const size_t stride = DibStride(width, bytesPerPixel);
  uint8_t* out = output + kCompressedHeaderBytes;
  for (size_t row = height; row-- > 0;) {
    out = EncodeRow(pixels + row * stride, groups, size_t{kPixelsPerGroup} * bytesPerPixel, fetch, out);
  }
}

}  // namespace

QuantisedStep QuantiseStep(uint8_t target, uint8_t predictor) {
  unsigned code = quantiserTable[static_cast<uint8_t>(target - predictor)];
  // A step that wrapped past 0 or 255 lands far from the target: the
  // neighbouring code then steps the other way round.
  const int trial = Step(code, predictor).predictor;
  if (target - trial >= kHalfTurn) {
    code = (code - 1) & kCodeMask;
  } else if (trial - target >= kHalfTurn) {
    code = (code + 1) & kCodeMask;
  }
  return Step(code, predictor);
}

void EncodeCompressed(const uint8_t* pixels, uint16_t bitCount, uint16_t width, uint16_t height,
                      const uint8_t* colourTable, uint8_t* output) {
  switch (bitCount) {
    case 8:
      EncodeFrame(pixels, 1, width, height,
                  [colourTable](const uint8_t* group) { return FetchGroup8(group, colourTable); },
                  output);
      break;
    case 16: EncodeFrame(pixels, 2, width, height, FetchGroup16, output); break;
    case 24: EncodeFrame(pixels, 3, width, height, FetchGroup24, output); break;
    default: break;
  }
}
