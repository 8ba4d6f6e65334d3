// AVX2 twin of EncodeCompressed. Each row's predictors are serial, but rows
// are independent: thirty-two rows are coded side by side, one per byte lane.
// A block of thirty-two rows goes through in strips of sixteen groups: the
// groups are converted row by row, turned into columns (one vector per
// sample position, one lane per row), quantised down the columns, and the
// codes turned back into rows. The scratch is a few kilobytes on the stack.
#include "compress/compressed_encoder_avx2.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "compress/bgr_words_avx2.h"
#include "compress/compressed_encoder.h"
#include "compress/dib_pixels.h"
#include "compress/rgb_to_yuv_inline.h"
#include "compress/zyuv_formats.h"

namespace {

using rgb_to_yuv_inline::ConvertPalette;
using rgb_to_yuv_inline::FetchGroup;
using rgb_to_yuv_inline::FetchGroup555;
using rgb_to_yuv_inline::PaletteYuv;

constexpr unsigned kLanes = 32;        // rows side by side
constexpr unsigned kHalfLanes = 16;    // rows per 128-bit lane
constexpr unsigned kStripGroups = 16;  // groups per strip
constexpr unsigned kStripLuma = kStripGroups * kPixelsPerGroup;
constexpr unsigned kStripCodes = kStripGroups * kCompressedGroupBytes;

// quantiserTable as sixteen buckets of sixteen differences: each bucket's
// first code and the offsets (16: none) at which its code steps up by one.
// Every bucket holds at most two steps.
struct QuantiserVectors {
  __m256i base;
  __m256i firstStepLess1;
  __m256i secondStepLess1;
  __m256i steps;
};

VAVIRAVE_AVX2 inline __m256i BothLanes(const void* sixteenBytes) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(sixteenBytes)));
}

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
  return {BothLanes(base), BothLanes(first), BothLanes(second), BothLanes(deltaSteps)};
}

// QuantiseStep in thirty-two lanes: returns the codes, updates the predictors.
VAVIRAVE_AVX2 inline __m256i Quantise(const QuantiserVectors& q, __m256i target,
                                      __m256i& predictor) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i difference = _mm256_sub_epi8(target, predictor);
  const __m256i bucket = _mm256_and_si256(_mm256_srli_epi16(difference, 4), nibble);
  const __m256i offset = _mm256_and_si256(difference, nibble);
  __m256i code = _mm256_shuffle_epi8(q.base, bucket);
  code = _mm256_sub_epi8(code,
                         _mm256_cmpgt_epi8(offset, _mm256_shuffle_epi8(q.firstStepLess1, bucket)));
  code = _mm256_sub_epi8(code,
                         _mm256_cmpgt_epi8(offset, _mm256_shuffle_epi8(q.secondStepLess1, bucket)));
  const __m256i trial = _mm256_add_epi8(predictor, _mm256_shuffle_epi8(q.steps, code));
  // A step that wrapped lands 128 or more from the target: the neighbouring
  // code steps the other way round.
  const __m256i miss = _mm256_sub_epi8(target, trial);
  const __m256i notBelow = _mm256_cmpeq_epi8(_mm256_max_epu8(target, trial), target);
  const __m256i farAbove =
      _mm256_and_si256(notBelow, _mm256_cmpgt_epi8(_mm256_setzero_si256(), miss));
  const __m256i farBelow = _mm256_andnot_si256(
      notBelow, _mm256_cmpeq_epi8(_mm256_min_epu8(miss, _mm256_set1_epi8(-128)), miss));
  code = _mm256_and_si256(_mm256_sub_epi8(_mm256_add_epi8(code, farAbove), farBelow), nibble);
  predictor = _mm256_add_epi8(predictor, _mm256_shuffle_epi8(q.steps, code));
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

// The samples of one strip of a block's rows, row by row.
struct RowSamples {
  alignas(16) uint8_t luma[kLanes][kStripLuma];
  alignas(16) uint8_t u[kLanes][kStripGroups];
  alignas(16) uint8_t v[kLanes][kStripGroups];
};

// The same samples as columns: one vector per sample position, lane = row.
struct ColumnSamples {
  __m256i luma[kStripLuma];
  __m256i u[kStripGroups];
  __m256i v[kStripGroups];
};

// Sixteen columns of sixteen bytes from each half of the block's rows.
VAVIRAVE_AVX2 inline void ToColumns(const uint8_t* rows, size_t pitch, __m256i* columns) {
  __m128i half[2][16];
  for (unsigned h = 0; h < 2; ++h) {
    __m128i in[16];
    for (unsigned r = 0; r < kHalfLanes; ++r) {
      in[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(rows + (kHalfLanes * h + r) * pitch));
    }
    Transpose16(in, half[h]);
  }
  for (unsigned c = 0; c < 16; ++c) columns[c] = _mm256_set_m128i(half[1][c], half[0][c]);
}

VAVIRAVE_AVX2 void Columns(const RowSamples& rows, ColumnSamples& columns) {
  for (unsigned quarter = 0; quarter < kPixelsPerGroup; ++quarter) {
    ToColumns(rows.luma[0] + 16 * quarter, kStripLuma, columns.luma + 16 * quarter);
  }
  ToColumns(rows.u[0], kStripGroups, columns.u);
  ToColumns(rows.v[0], kStripGroups, columns.v);
}

VAVIRAVE_AVX2 inline __m256i PackNibbles(__m256i low, __m256i high) {
  // Both hold values below 16, so a 16-bit shift moves no bit across bytes.
  return _mm256_or_si256(low, _mm256_slli_epi16(high, 4));
}

struct Predictors {
  __m256i luma;
  __m256i u;
  __m256i v;
};

// Codes `groups` groups of the strip, the first of them a row's first group
// when `rowStart`; code byte k of group g goes to codes[3 g + k].
VAVIRAVE_AVX2 void CodeStrip(const QuantiserVectors& q, const ColumnSamples& s, unsigned groups,
                             bool rowStart, Predictors& p, __m256i (&codes)[kStripCodes]) {
  unsigned g = 0;
  if (rowStart) {
    // Y0, U and V as their top nibble, U and V rounded: (x + 8) & F0, or F0 from 248 up.
    const __m256i top = _mm256_set1_epi8(static_cast<char>(0xF0));
    const __m256i y0 = _mm256_and_si256(_mm256_srli_epi16(s.luma[0], 4), _mm256_set1_epi8(0x0F));
    p.luma = _mm256_and_si256(s.luma[0], top);
    p.u = _mm256_and_si256(_mm256_adds_epu8(s.u[0], _mm256_set1_epi8(8)), top);
    p.v = _mm256_and_si256(_mm256_adds_epu8(s.v[0], _mm256_set1_epi8(8)), top);
    const __m256i c1 = Quantise(q, s.luma[1], p.luma);
    const __m256i c2 = Quantise(q, s.luma[2], p.luma);
    const __m256i c3 = Quantise(q, s.luma[3], p.luma);
    codes[0] = _mm256_or_si256(p.u, y0);
    codes[1] = _mm256_or_si256(p.v, c1);
    codes[2] = PackNibbles(c2, c3);
    g = 1;
  }
  for (; g < groups; ++g) {
    const __m256i c0 = Quantise(q, s.luma[4 * g], p.luma);
    const __m256i c1 = Quantise(q, s.luma[4 * g + 1], p.luma);
    const __m256i c2 = Quantise(q, s.luma[4 * g + 2], p.luma);
    const __m256i c3 = Quantise(q, s.luma[4 * g + 3], p.luma);
    const __m256i cu = Quantise(q, s.u[g], p.u);
    const __m256i cv = Quantise(q, s.v[g], p.v);
    codes[3 * g] = PackNibbles(c0, cu);
    codes[3 * g + 1] = PackNibbles(c1, cv);
    codes[3 * g + 2] = PackNibbles(c2, c3);
  }
}

// The codes back into rows: bytes of lane r to codeRows[r].
VAVIRAVE_AVX2 void CodeRows(const __m256i (&codes)[kStripCodes],
                            uint8_t (&codeRows)[kLanes][kStripCodes]) {
  for (unsigned third = 0; third < kCompressedGroupBytes; ++third) {
    for (unsigned h = 0; h < 2; ++h) {
      __m128i in[16], out[16];
      for (unsigned c = 0; c < 16; ++c) {
        const __m256i both = codes[16 * third + c];
        in[c] = h == 0 ? _mm256_castsi256_si128(both) : _mm256_extracti128_si256(both, 1);
      }
      Transpose16(in, out);
      for (unsigned r = 0; r < kHalfLanes; ++r) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(codeRows[kHalfLanes * h + r] + 16 * third),
                         out[r]);
      }
    }
  }
}

// --- Conversion, sixteen pixels at a time ---------------------------------

// floor(x / d) as (x * m) >> (16 + s) on 16-bit lanes, checked for every x
// the conversion can meet.
constexpr bool DividesExactly(unsigned d, unsigned m, unsigned s, unsigned largest) {
  for (unsigned x = 0; x <= largest; ++x) {
    if ((x * m) >> (16 + s) != x / d) return false;
  }
  return true;
}

using rgb_to_yuv_inline::kBlueDiffRange;
using rgb_to_yuv_inline::kBlueWeight;
using rgb_to_yuv_inline::kChromaHalfRange;
using rgb_to_yuv_inline::kChromaOffset;
using rgb_to_yuv_inline::kGreenWeight;
using rgb_to_yuv_inline::kRedDiffRange;
using rgb_to_yuv_inline::kRedWeight;
using rgb_to_yuv_inline::kWeightScale;

// Luma: the weighted sum (at most 255 x the scale) over 8, then over the
// scale's other factor.
constexpr unsigned kLumaEighthsMax = 255 * kWeightScale / 8;
constexpr unsigned kScaleOver8 = kWeightScale / 8;
static_assert(kScaleOver8 * 8 == kWeightScale);
constexpr unsigned kOverScale = 33555, kOverScaleShift = 6;
static_assert(DividesExactly(kScaleOver8, kOverScale, kOverScaleShift, kLumaEighthsMax));
// Colour differences: 127 x |component - Y| over 226 (U) and 179 (V).
constexpr unsigned kChromaProductMax = kChromaHalfRange * 255;
constexpr unsigned kOverBlueRange = 37118, kOverRedRange = 46864, kChromaShift = 7;
static_assert(DividesExactly(kBlueDiffRange, kOverBlueRange, kChromaShift, kChromaProductMax));
static_assert(DividesExactly(kRedDiffRange, kOverRedRange, kChromaShift, kChromaProductMax));

// 127 x (component - y) / divisor + 128, the division truncating toward zero.
VAVIRAVE_AVX2 inline __m256i ColourDifference(__m256i component, __m256i luma,
                                              unsigned short reciprocal) {
  const __m256i product =
      _mm256_mullo_epi16(_mm256_sub_epi16(component, luma), _mm256_set1_epi16(kChromaHalfRange));
  const __m256i quotient =
      _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_abs_epi16(product),
                                           _mm256_set1_epi16(static_cast<short>(reciprocal))),
                        kChromaShift);
  return _mm256_add_epi16(_mm256_sign_epi16(quotient, product), _mm256_set1_epi16(kChromaOffset));
}

// The luma of sixteen pixels and the colour of pixels 0, 4, 8 and 12, as
// RgbToYuv gives them.
VAVIRAVE_AVX2 inline void ConvertSixteen(const bgr_words_avx2::BgrWords& c, uint8_t* luma,
                                         uint8_t* u, uint8_t* v) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i blueGreen = _mm256_set1_epi32(static_cast<int>(kBlueWeight | kGreenWeight << 16));
  const __m256i redOnly = _mm256_set1_epi32(static_cast<int>(kRedWeight));
  const __m256i low =
      _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(c.blue, c.green), blueGreen),
                       _mm256_madd_epi16(_mm256_unpacklo_epi16(c.red, zero), redOnly));
  const __m256i high =
      _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(c.blue, c.green), blueGreen),
                       _mm256_madd_epi16(_mm256_unpackhi_epi16(c.red, zero), redOnly));
  const __m256i eighths =
      _mm256_packus_epi32(_mm256_srli_epi32(low, 3), _mm256_srli_epi32(high, 3));
  const __m256i y = _mm256_srli_epi16(
      _mm256_mulhi_epu16(eighths, _mm256_set1_epi16(static_cast<short>(kOverScale))),
      kOverScaleShift);
  const __m256i lumaBytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(y, y), 0x08);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(luma), _mm256_castsi256_si128(lumaBytes));
  // Pixel 0 of each group: words 0 and 4 of each lane; U to bytes 0-1, V to 2-3.
  const __m256i colour = _mm256_or_si256(
      _mm256_shuffle_epi8(
          ColourDifference(c.blue, y, kOverBlueRange),
          _mm256_setr_epi8(0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 8, -1,
                           -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
      _mm256_shuffle_epi8(
          ColourDifference(c.red, y, kOverRedRange),
          _mm256_setr_epi8(-1, -1, 0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0,
                           8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)));
  // Dword 0 of each lane side by side, then U0-U3 before V0-V3.
  const __m128i pairs = _mm256_castsi256_si128(
      _mm256_permutevar8x32_epi32(colour, _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0)));
  const auto both = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_shuffle_epi8(
      pairs, _mm_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1))));
  const auto uBytes = static_cast<uint32_t>(both);
  const auto vBytes = static_cast<uint32_t>(both >> 32);
  std::memcpy(u, &uBytes, sizeof uBytes);
  std::memcpy(v, &vBytes, sizeof vBytes);
}

// Each input depth: one group through rgb_to_yuv_inline, or four at once.
constexpr unsigned kConvertedGroups = 4;
struct Rgb24Input {
  static constexpr size_t kGroupBytes = 12;
  YuvGroup Group(const uint8_t* in) const { return FetchGroup(in, 3, Rgb24Colour); }
  VAVIRAVE_AVX2 void FourGroups(const uint8_t* in, uint8_t* luma, uint8_t* u, uint8_t* v) const {
    ConvertSixteen(bgr_words_avx2::LoadBgr16(in), luma, u, v);
  }
};

struct Rgb555Input {
  static constexpr size_t kGroupBytes = 8;
  YuvGroup Group(const uint8_t* in) const { return FetchGroup555(in); }
  VAVIRAVE_AVX2 void FourGroups(const uint8_t* in, uint8_t* luma, uint8_t* u, uint8_t* v) const {
    const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    // Sixteen words in order; the channel words must follow the lane order of
    // LoadBgr16: pixels 0-7 low, 8-15 high, which a plain load already has.
    const __m256i field = _mm256_set1_epi16(0x1F);
    const bgr_words_avx2::BgrWords c{
        _mm256_slli_epi16(_mm256_and_si256(words, field), 3),
        _mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(words, 5), field), 3),
        _mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(words, 10), field), 3)};
    ConvertSixteen(c, luma, u, v);
  }
};

struct PaletteInput {
  static constexpr size_t kGroupBytes = 4;
  const PaletteYuv* palette;
  YuvGroup Group(const uint8_t* in) const { return FetchGroup(in, *palette); }
  void FourGroups(const uint8_t* in, uint8_t* luma, uint8_t* u, uint8_t* v) const {
    for (unsigned g = 0; g < kConvertedGroups; ++g, in += kGroupBytes) {
      const YuvGroup group = Group(in);
      std::memcpy(luma + kPixelsPerGroup * g, group.y, kPixelsPerGroup);
      u[g] = group.u;
      v[g] = group.v;
    }
  }
};

struct Frame {
  const uint8_t* pixels;
  size_t stride;
  uint16_t height;
  unsigned groups;
  uint8_t* rows;  // the coded rows, after the header
};

// Rows are coded top-down: output row r is input row height - 1 - r.
template <class Input>
VAVIRAVE_AVX2 void EncodeBlock(const Frame& f, const QuantiserVectors& q, unsigned firstRow,
                               unsigned rowCount, const Input& input) {
  RowSamples samples{};
  ColumnSamples columns;
  __m256i codes[kStripCodes] = {};
  uint8_t codeRows[kLanes][kStripCodes];
  Predictors predictors{};
  const size_t rowBytes = size_t{kCompressedGroupBytes} * f.groups;
  for (unsigned start = 0; start < f.groups; start += kStripGroups) {
    const unsigned groups = std::min(kStripGroups, f.groups - start);
    // Lanes past the block's last row repeat it; their codes are dropped.
    for (unsigned lane = 0; lane < kLanes; ++lane) {
      const unsigned row = firstRow + std::min(lane, rowCount - 1);
      const uint8_t* in = f.pixels + (f.height - 1 - row) * f.stride + start * Input::kGroupBytes;
      unsigned g = 0;
      for (; g + kConvertedGroups <= groups;
           g += kConvertedGroups, in += kConvertedGroups * Input::kGroupBytes) {
        input.FourGroups(in, samples.luma[lane] + kPixelsPerGroup * g, samples.u[lane] + g,
                         samples.v[lane] + g);
      }
      for (; g < groups; ++g, in += Input::kGroupBytes) {
        const YuvGroup group = input.Group(in);
        std::memcpy(samples.luma[lane] + kPixelsPerGroup * g, group.y, kPixelsPerGroup);
        samples.u[lane][g] = group.u;
        samples.v[lane][g] = group.v;
      }
    }
    Columns(samples, columns);
    CodeStrip(q, columns, groups, start == 0, predictors, codes);
    CodeRows(codes, codeRows);
    for (unsigned lane = 0; lane < rowCount; ++lane) {
      std::memcpy(f.rows + (firstRow + lane) * rowBytes + kCompressedGroupBytes * start,
                  codeRows[lane], kCompressedGroupBytes * groups);
    }
  }
}

template <class Input>
VAVIRAVE_AVX2 void EncodeBlocks(const Frame& f, const Input& input) {
  const QuantiserVectors q = MakeQuantiserVectors();
  for (unsigned row = 0; row < f.height; row += kLanes) {
    EncodeBlock(f, q, row, std::min<unsigned>(kLanes, f.height - row), input);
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
  const Frame frame{pixels, DibStride(width, bytesPerPixel), height, width / kPixelsPerGroup,
                    output + kCompressedHeaderBytes};
  if (bitCount == 8) {
    PaletteYuv palette;
    ConvertPalette(colourTable, palette);
    EncodeBlocks(frame, PaletteInput{&palette});
  } else if (bitCount == 16) {
    EncodeBlocks(frame, Rgb555Input{});
  } else {
    EncodeBlocks(frame, Rgb24Input{});
  }
}

#endif  // VAVIRAVE_AVX2_TWINS
