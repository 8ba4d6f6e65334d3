// AVX2 twin of EncodeCompressed. Each row's predictors are serial, but rows
// are independent: sixteen rows are coded side by side, one per byte lane.
// A block of sixteen rows goes through in strips of sixteen groups: the
// groups are converted row by row, turned into columns (one vector per
// sample position, one lane per row), quantised down the columns, and the
// codes turned back into rows. The scratch is a few kilobytes on the stack.
#include "compress/compressed_encoder_avx2.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "compress/compressed_encoder.h"
#include "compress/dib_pixels.h"
#include "compress/rgb_to_yuv_inline.h"
#include "compress/zyuv_formats.h"

namespace {

using rgb_to_yuv_inline::ConvertPalette;
using rgb_to_yuv_inline::FetchGroup;
using rgb_to_yuv_inline::FetchGroup555;
using rgb_to_yuv_inline::PaletteYuv;

constexpr unsigned kLanes = 16;        // rows side by side
constexpr unsigned kStripGroups = 16;  // groups per strip
constexpr unsigned kStripLuma = kStripGroups * kPixelsPerGroup;
constexpr unsigned kStripCodes = kStripGroups * kCompressedGroupBytes;

// quantiserTable as sixteen buckets of sixteen differences: each bucket's
// first code and the offsets (16: none) at which its code steps up by one.
// Every bucket holds at most two steps.
struct QuantiserVectors {
  __m128i base;
  __m128i firstStepLess1;
  __m128i secondStepLess1;
  __m128i steps;
};

VAVIRAVE_AVX2 QuantiserVectors MakeQuantiserVectors() {
  alignas(16) int8_t base[16], first[16], second[16];
  for (unsigned bucket = 0; bucket < 16; ++bucket) {
    const uint8_t* codes = quantiserTable + 16 * bucket;
    unsigned found[2] = {16, 16};
    unsigned count = 0;
    for (unsigned offset = 1; offset < 16; ++offset) {
      if (codes[offset] != codes[offset - 1] && count < 2) found[count++] = offset;
    }
    base[bucket] = static_cast<int8_t>(codes[0]);
    first[bucket] = static_cast<int8_t>(found[0] - 1);
    second[bucket] = static_cast<int8_t>(found[1] - 1);
  }
  return {_mm_load_si128(reinterpret_cast<const __m128i*>(base)),
          _mm_load_si128(reinterpret_cast<const __m128i*>(first)),
          _mm_load_si128(reinterpret_cast<const __m128i*>(second)),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(deltaSteps))};
}

// QuantiseStep in sixteen lanes: returns the codes, updates the predictors.
VAVIRAVE_AVX2 inline __m128i Quantise(const QuantiserVectors& q, __m128i target, __m128i& predictor) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i difference = _mm_sub_epi8(target, predictor);
  const __m128i bucket = _mm_and_si128(_mm_srli_epi16(difference, 4), nibble);
  const __m128i offset = _mm_and_si128(difference, nibble);
  __m128i code = _mm_shuffle_epi8(q.base, bucket);
  code = _mm_sub_epi8(code, _mm_cmpgt_epi8(offset, _mm_shuffle_epi8(q.firstStepLess1, bucket)));
  code = _mm_sub_epi8(code, _mm_cmpgt_epi8(offset, _mm_shuffle_epi8(q.secondStepLess1, bucket)));
  const __m128i trial = _mm_add_epi8(predictor, _mm_shuffle_epi8(q.steps, code));
  // A step that wrapped lands 128 or more from the target: the neighbouring
  // code steps the other way round.
  const __m128i miss = _mm_sub_epi8(target, trial);
  const __m128i notBelow = _mm_cmpeq_epi8(_mm_max_epu8(target, trial), target);
  const __m128i farAbove = _mm_and_si128(notBelow, _mm_cmpgt_epi8(_mm_setzero_si128(), miss));
  const __m128i farBelow =
      _mm_andnot_si128(notBelow, _mm_cmpeq_epi8(_mm_min_epu8(miss, _mm_set1_epi8(-128)), miss));
  code = _mm_and_si128(_mm_sub_epi8(_mm_add_epi8(code, farAbove), farBelow), nibble);
  predictor = _mm_add_epi8(predictor, _mm_shuffle_epi8(q.steps, code));
  return code;
}

// Sixteen vectors of sixteen bytes transposed: out[c] byte r = in[r] byte c.
VAVIRAVE_AVX2 inline void Transpose16(const __m128i (&in)[16], __m128i (&out)[16]) {
  __m128i a[16], b[16];
  for (unsigned i = 0; i < 16; ++i) a[i] = in[i];
  for (unsigned i = 0; i < 8; ++i) {
    b[i] = _mm_unpacklo_epi8(a[2 * i], a[2 * i + 1]);
    b[i + 8] = _mm_unpackhi_epi8(a[2 * i], a[2 * i + 1]);
  }
  for (unsigned i = 0; i < 8; ++i) {
    a[i] = _mm_unpacklo_epi16(b[2 * i], b[2 * i + 1]);
    a[i + 8] = _mm_unpackhi_epi16(b[2 * i], b[2 * i + 1]);
  }
  for (unsigned i = 0; i < 8; ++i) {
    b[i] = _mm_unpacklo_epi32(a[2 * i], a[2 * i + 1]);
    b[i + 8] = _mm_unpackhi_epi32(a[2 * i], a[2 * i + 1]);
  }
  for (unsigned i = 0; i < 8; ++i) {
    a[i] = _mm_unpacklo_epi64(b[2 * i], b[2 * i + 1]);
    a[i + 8] = _mm_unpackhi_epi64(b[2 * i], b[2 * i + 1]);
  }
  // The network leaves column c in vector bit-reverse(c).
  constexpr unsigned kReversed[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  for (unsigned c = 0; c < 16; ++c) out[c] = a[kReversed[c]];
}

// The samples of one strip of sixteen rows, row by row.
struct RowSamples {
  alignas(16) uint8_t luma[kLanes][kStripLuma];
  alignas(16) uint8_t u[kLanes][kStripGroups];
  alignas(16) uint8_t v[kLanes][kStripGroups];
};

// The same samples as columns: one vector per sample position, lane = row.
struct ColumnSamples {
  __m128i luma[kStripLuma];
  __m128i u[kStripGroups];
  __m128i v[kStripGroups];
};

VAVIRAVE_AVX2 inline void ToColumns(const uint8_t (&rows)[kLanes][16], __m128i (&columns)[16]) {
  __m128i in[16];
  for (unsigned r = 0; r < kLanes; ++r) in[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(rows[r]));
  Transpose16(in, columns);
}

VAVIRAVE_AVX2 void Columns(const RowSamples& rows, ColumnSamples& columns) {
  for (unsigned quarter = 0; quarter < kPixelsPerGroup; ++quarter) {
    __m128i in[16], out[16];
    for (unsigned r = 0; r < kLanes; ++r) {
      in[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(rows.luma[r] + 16 * quarter));
    }
    Transpose16(in, out);
    for (unsigned c = 0; c < 16; ++c) columns.luma[16 * quarter + c] = out[c];
  }
  ToColumns(rows.u, columns.u);
  ToColumns(rows.v, columns.v);
}

VAVIRAVE_AVX2 inline __m128i PackNibbles(__m128i low, __m128i high) {
  // Both hold values below 16, so a 16-bit shift moves no bit across bytes.
  return _mm_or_si128(low, _mm_slli_epi16(high, 4));
}

struct Predictors {
  __m128i luma;
  __m128i u;
  __m128i v;
};

// Codes `groups` groups of the strip, the first of them a row's first group
// when `rowStart`; code byte k of group g goes to codes[3 g + k].
VAVIRAVE_AVX2 void CodeStrip(const QuantiserVectors& q, const ColumnSamples& s, unsigned groups,
                             bool rowStart, Predictors& p, __m128i (&codes)[kStripCodes]) {
  unsigned g = 0;
  if (rowStart) {
    // Y0, U and V as their top nibble, U and V rounded: (x + 8) & F0, or F0 from 248 up.
    const __m128i top = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i y0 = _mm_and_si128(_mm_srli_epi16(s.luma[0], 4), _mm_set1_epi8(0x0F));
    p.luma = _mm_and_si128(s.luma[0], top);
    p.u = _mm_and_si128(_mm_adds_epu8(s.u[0], _mm_set1_epi8(8)), top);
    p.v = _mm_and_si128(_mm_adds_epu8(s.v[0], _mm_set1_epi8(8)), top);
    const __m128i c1 = Quantise(q, s.luma[1], p.luma);
    const __m128i c2 = Quantise(q, s.luma[2], p.luma);
    const __m128i c3 = Quantise(q, s.luma[3], p.luma);
    codes[0] = _mm_or_si128(p.u, y0);
    codes[1] = _mm_or_si128(p.v, c1);
    codes[2] = PackNibbles(c2, c3);
    g = 1;
  }
  for (; g < groups; ++g) {
    const __m128i c0 = Quantise(q, s.luma[4 * g], p.luma);
    const __m128i c1 = Quantise(q, s.luma[4 * g + 1], p.luma);
    const __m128i c2 = Quantise(q, s.luma[4 * g + 2], p.luma);
    const __m128i c3 = Quantise(q, s.luma[4 * g + 3], p.luma);
    const __m128i cu = Quantise(q, s.u[g], p.u);
    const __m128i cv = Quantise(q, s.v[g], p.v);
    codes[3 * g] = PackNibbles(c0, cu);
    codes[3 * g + 1] = PackNibbles(c1, cv);
    codes[3 * g + 2] = PackNibbles(c2, c3);
  }
}

// The codes back into rows: bytes of lane r to codeRows[r].
VAVIRAVE_AVX2 void CodeRows(const __m128i (&codes)[kStripCodes], uint8_t (&codeRows)[kLanes][kStripCodes]) {
  for (unsigned third = 0; third < kCompressedGroupBytes; ++third) {
    __m128i in[16], out[16];
    for (unsigned c = 0; c < 16; ++c) in[c] = codes[16 * third + c];
    Transpose16(in, out);
    for (unsigned r = 0; r < kLanes; ++r) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(codeRows[r] + 16 * third), out[r]);
    }
  }
}

struct Frame {
  const uint8_t* pixels;
  size_t stride;
  size_t bytesPerGroup;
  uint16_t height;
  unsigned groups;
  uint8_t* rows;  // the coded rows, after the header
};

// Rows are coded top-down: output row r is input row height - 1 - r.
template <class Fetch>
VAVIRAVE_AVX2 void EncodeBlock(const Frame& f, const QuantiserVectors& q, unsigned firstRow, unsigned rowCount,
                               Fetch fetch) {
  RowSamples samples{};
  ColumnSamples columns;
  __m128i codes[kStripCodes] = {};
  uint8_t codeRows[kLanes][kStripCodes];
  Predictors predictors{};
  const size_t rowBytes = size_t{kCompressedGroupBytes} * f.groups;
  for (unsigned start = 0; start < f.groups; start += kStripGroups) {
    const unsigned groups = std::min(kStripGroups, f.groups - start);
    // Lanes past the block's last row repeat it; their codes are dropped.
    for (unsigned lane = 0; lane < kLanes; ++lane) {
      const unsigned row = firstRow + std::min(lane, rowCount - 1);
      const uint8_t* in = f.pixels + (f.height - 1 - row) * f.stride + start * f.bytesPerGroup;
      for (unsigned g = 0; g < groups; ++g, in += f.bytesPerGroup) {
        const YuvGroup group = fetch(in);
        std::memcpy(samples.luma[lane] + kPixelsPerGroup * g, group.y, kPixelsPerGroup);
        samples.u[lane][g] = group.u;
        samples.v[lane][g] = group.v;
      }
    }
    Columns(samples, columns);
    CodeStrip(q, columns, groups, start == 0, predictors, codes);
    CodeRows(codes, codeRows);
    for (unsigned lane = 0; lane < rowCount; ++lane) {
      std::memcpy(f.rows + (firstRow + lane) * rowBytes + kCompressedGroupBytes * start, codeRows[lane],
                  kCompressedGroupBytes * groups);
    }
  }
}

template <class Fetch>
VAVIRAVE_AVX2 void EncodeBlocks(const Frame& f, Fetch fetch) {
  const QuantiserVectors q = MakeQuantiserVectors();
  for (unsigned row = 0; row < f.height; row += kLanes) {
    EncodeBlock(f, q, row, std::min<unsigned>(kLanes, f.height - row), fetch);
  }
}

}  // namespace

void EncodeCompressedAvx2(const uint8_t* pixels, uint16_t bitCount, uint16_t width, uint16_t height,
                          const uint8_t* colourTable, uint8_t* output) {
  if (bitCount != 8 && bitCount != 16 && bitCount != 24) return;
  // The plain routine writes the header alone for a frame with no groups.
  EncodeCompressed(pixels, bitCount, 0, 0, colourTable, output);
  if (width < kPixelsPerGroup || height == 0) return;
  const unsigned bytesPerPixel = bitCount / 8u;
  const Frame frame{pixels, DibStride(width, bytesPerPixel), size_t{kPixelsPerGroup} * bytesPerPixel, height,
                    width / kPixelsPerGroup, output + kCompressedHeaderBytes};
  if (bitCount == 8) {
    PaletteYuv palette;
    ConvertPalette(colourTable, palette);
    EncodeBlocks(frame, [&palette](const uint8_t* group) { return FetchGroup(group, palette); });
  } else if (bitCount == 16) {
    EncodeBlocks(frame, FetchGroup555);
  } else {
    EncodeBlocks(frame, [](const uint8_t* group) { return FetchGroup(group, 3, Rgb24Colour); });
  }
}

#endif  // VAVIRAVE_AVX2_TWINS
