// AVX2 twin of EncodeCompressed. Each row's predictors are serial, but rows
// are independent: thirty-two rows are coded side by side, one per byte lane,
// and four such blocks at a time so that their chains of predictors overlap
// (with two, the coding still waits on each quantised step). The blocks go
// through in strips of sixteen groups: the groups are converted row by row,
// turned into columns (one vector per sample position, one lane per row),
// quantised down the columns while the next strip is converted, and the
// codes turned back into rows. The scratch is about thirty kilobytes on the
// stack.
#include "codec/compressed_encoder_avx2.h"

#ifdef VAVIRAVE_AVX2_TWINS

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "codec/byte_transpose_avx2.h"
#include "codec/compressed_encoder.h"
#include "codec/compressed_quantise_avx2.h"
#include "codec/compressed_strip_avx2.h"
#include "codec/dib_pixels.h"
#include "codec/rgb_to_yuv_inline.h"
#include "codec/zyuv_formats.h"

namespace {

using namespace compressed_avx2;
using byte_transpose_avx2::Transpose16;
using rgb_to_yuv_inline::ConvertPalette;
using rgb_to_yuv_inline::FetchGroup;
using rgb_to_yuv_inline::FetchGroup555;
using rgb_to_yuv_inline::PaletteYuv;

constexpr unsigned kHalfLanes = kLanes / 2;  // rows per 128-bit lane

// The samples of one strip of the blocks' rows, row by row.
template <unsigned kBlocks>
struct RowSamples {
  alignas(32) uint8_t row[kBlocks * kLanes][kStripSampleBytes];
};

// Rows r and r + 16 of a block share vector r: after the transpose, lane 0
// of each column holds rows 0-15 and lane 1 rows 16-31.
VAVIRAVE_AVX2 void Columns(const uint8_t (*rows)[kStripSampleBytes], ColumnSamples& columns) {
  for (size_t at = 0; at < kStripSampleBytes; at += 16) {
    __m256i block[16];
    for (unsigned r = 0; r < kHalfLanes; ++r) {
      block[r] = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(rows[r] + at))),
          _mm_load_si128(reinterpret_cast<const __m128i*>(rows[r + kHalfLanes] + at)), 1);
    }
    Transpose16(block);
    for (unsigned c = 0; c < 16; ++c) columns.at[at + c] = block[c];
  }
}

struct Frame {
  const uint8_t* pixels;
  size_t stride;
  uint16_t height;
  unsigned groups;
  uint8_t* rows;  // the coded rows, after the header
  size_t rowBytes;
};

// The codes back into the block's rows, bytes of lane r to row firstRow + r.
// A whole strip goes straight to the frame; a shorter one through scratch,
// so that no byte past the row's codes is written.
VAVIRAVE_AVX2 void StoreCodes(const Frame& f, const __m256i (&codes)[kStripCodes], unsigned firstRow, unsigned rowCount,
                              unsigned start, unsigned groups) {
  uint8_t* first = f.rows + firstRow * f.rowBytes + kCompressedGroupBytes * start;
  alignas(16) uint8_t scratch[kLanes][kStripCodes];
  const bool whole = groups == kStripGroups;
  for (unsigned third = 0; third < kCompressedGroupBytes; ++third) {
    __m256i block[16];
    for (unsigned c = 0; c < 16; ++c) block[c] = codes[16 * third + c];
    Transpose16(block);
    for (unsigned r = 0; r < kHalfLanes; ++r) {
      const __m128i low = _mm256_castsi256_si128(block[r]);
      const __m128i high = _mm256_extracti128_si256(block[r], 1);
      if (whole) {
        if (r < rowCount) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(first + r * f.rowBytes + 16 * third), low);
        }
        if (r + kHalfLanes < rowCount) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(first + (r + kHalfLanes) * f.rowBytes + 16 * third), high);
        }
      } else {
        _mm_store_si128(reinterpret_cast<__m128i*>(scratch[r] + 16 * third), low);
        _mm_store_si128(reinterpret_cast<__m128i*>(scratch[r + kHalfLanes] + 16 * third), high);
      }
    }
  }
  if (whole) return;
  for (unsigned r = 0; r < rowCount; ++r) {
    std::memcpy(first + r * f.rowBytes, scratch[r], kCompressedGroupBytes * groups);
  }
}

// Each input depth: one group through rgb_to_yuv_inline, or a whole strip.
struct Rgb24Input {
  static constexpr size_t kGroupBytes = 12;
  YuvGroup Group(const uint8_t* in) const { return FetchGroup(in, 3, Rgb24Colour); }
  VAVIRAVE_AVX2 void Strip(const uint8_t* in, uint8_t* row) const { StoreStripSamples(Sums24(in), row); }
};

struct Rgb555Input {
  static constexpr size_t kGroupBytes = 8;
  YuvGroup Group(const uint8_t* in) const { return FetchGroup555(in); }
  VAVIRAVE_AVX2 void Strip(const uint8_t* in, uint8_t* row) const { StoreStripSamples(Sums555(in), row); }
};

struct PaletteInput {
  static constexpr size_t kGroupBytes = 4;
  const PaletteYuv* palette;
  const PaletteSamples* samples;
  YuvGroup Group(const uint8_t* in) const { return FetchGroup(in, *palette); }
  VAVIRAVE_AVX2 void Strip(const uint8_t* in, uint8_t* row) const { StorePaletteStrip(in, *samples, row); }
};

// The samples of one strip (from group `start`, `groups` long) of lanes
// [first, last) of the blocks. Lanes past the last row repeat it; their
// codes are dropped.
template <class Input>
VAVIRAVE_AVX2 inline void ConvertLanes(const Frame& f, const Input& input, unsigned firstRow, unsigned rowCount,
                                       unsigned start, unsigned groups, unsigned first, unsigned last,
                                       uint8_t (*rows)[kStripSampleBytes]) {
  for (unsigned lane = first; lane < last; ++lane) {
    const unsigned row = firstRow + std::min(lane, rowCount - 1);
    const uint8_t* in = f.pixels + (f.height - 1 - row) * f.stride + start * Input::kGroupBytes;
    uint8_t* out = rows[lane];
    if (groups == kStripGroups) {
      input.Strip(in, out);
      continue;
    }
    for (unsigned g = 0; g < groups; ++g, in += Input::kGroupBytes) {
      const YuvGroup group = input.Group(in);
      std::memcpy(out + kPixelsPerGroup * g, group.y, kPixelsPerGroup);
      out[kUAt + g] = group.u;
      out[kVAt + g] = group.v;
    }
  }
}

// kBlocks blocks of thirty-two rows from firstRow, rowCount rows in all.
// Rows are coded top-down: output row r is input row height - 1 - r. While
// a strip is coded, the next one is converted beside it.
template <unsigned kBlocks, class Input>
VAVIRAVE_AVX2 void EncodeBlocks(const Frame& f, const QuantiserVectors& q, unsigned firstRow, unsigned rowCount,
                                const Input& input) {
  constexpr unsigned kAllLanes = kBlocks * kLanes;
  constexpr unsigned kLanesPerGroup = kAllLanes / kStripGroups;
  // Zeroed: a short last strip leaves samples and codes past its groups unset.
  RowSamples<kBlocks> samples{};
  ColumnSamples columns[kBlocks];
  __m256i codes[kBlocks][kStripCodes] = {};
  Predictors predictors[kBlocks];
  const auto stripGroups = [&f](unsigned start) { return std::min(kStripGroups, f.groups - start); };
  ConvertLanes(f, input, firstRow, rowCount, 0, stripGroups(0), 0, kAllLanes, samples.row);
  for (unsigned start = 0; start < f.groups; start += kStripGroups) {
    const unsigned groups = stripGroups(start);
    const unsigned next = start + kStripGroups;
    const bool more = next < f.groups;
    const unsigned nextGroups = more ? stripGroups(next) : 0;
    for (unsigned b = 0; b < kBlocks; ++b) Columns(samples.row + kLanes * b, columns[b]);
    const auto convertNext = [&](unsigned g) VAVIRAVE_AVX2 {
      if (more) {
        ConvertLanes(f, input, firstRow, rowCount, next, nextGroups, kLanesPerGroup * g, kLanesPerGroup * (g + 1),
                     samples.row);
      }
    };
    CodeStrip(q, columns, groups, start == 0, predictors, codes, convertNext);
    if (more) {
      ConvertLanes(f, input, firstRow, rowCount, next, nextGroups, kLanesPerGroup * groups, kAllLanes, samples.row);
    }
    for (unsigned b = 0; b < kBlocks && kLanes * b < rowCount; ++b) {
      StoreCodes(f, codes[b], firstRow + kLanes * b, std::min(kLanes, rowCount - kLanes * b), start, groups);
    }
  }
}

// Four blocks at a time while more than three blocks of rows are left, then
// two while more than one is.
template <class Input>
VAVIRAVE_AVX2 void EncodeFrame(const Frame& f, const Input& input) {
  const QuantiserVectors q = MakeQuantiserVectors();
  unsigned row = 0;
  for (; row + 3 * kLanes < f.height; row += 4 * kLanes) {
    EncodeBlocks<4>(f, q, row, std::min<unsigned>(4 * kLanes, f.height - row), input);
  }
  for (; row + kLanes < f.height; row += 2 * kLanes) {
    EncodeBlocks<2>(f, q, row, std::min<unsigned>(2 * kLanes, f.height - row), input);
  }
  if (row < f.height) EncodeBlocks<1>(f, q, row, f.height - row, input);
}

}  // namespace

void EncodeCompressedAvx2(const uint8_t* pixels, uint16_t bitCount, uint16_t width, uint16_t height,
                          const uint8_t* colourTable, uint8_t* output) {
  if (bitCount != 8 && bitCount != 16 && bitCount != 24) return;
  // The plain routine writes the header alone for a frame with no groups.
  EncodeCompressed(pixels, bitCount, 0, 0, colourTable, output);
  if (width < kPixelsPerGroup || height == 0) return;
  const unsigned bytesPerPixel = bitCount / 8u;
  const unsigned groups = width / kPixelsPerGroup;
  const Frame frame{pixels, DibStride(width, bytesPerPixel), height,
                    groups, output + kCompressedHeaderBytes, size_t{kCompressedGroupBytes} * groups};
  if (bitCount == 8) {
    PaletteYuv palette;
    ConvertPalette(colourTable, palette);
    PaletteSamples samples;
    MakePaletteSamples(palette, samples);
    EncodeFrame(frame, PaletteInput{&palette, &samples});
  } else if (bitCount == 16) {
    EncodeFrame(frame, Rgb555Input{});
  } else {
    EncodeFrame(frame, Rgb24Input{});
  }
}

#endif  // VAVIRAVE_AVX2_TWINS
