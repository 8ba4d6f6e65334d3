// The weights of the two RGB to YUV conversions. The Compressed encoder and
// the Truncated and Packed encoder weigh colours differently, and stored
// frames depend on both; each set is named once, here.
#pragma once

#include <cstdint>

#include "codec/zyuv_formats.h"

// Luma = (red x red + green x green + blue x blue) / scale. The weights add
// up to the scale, so luma fits a byte.
struct LumaWeights {
  unsigned red;
  unsigned green;
  unsigned blue;
  unsigned scale;
};

// The Compressed encoder's luma, in thousandths, rounded down.
inline constexpr LumaWeights kCompressedLuma{299, 587, 114, 1000};
// The Truncated and Packed encoder's luma, in 256ths, rounded to nearest.
inline constexpr LumaWeights kTruncatedPackedLuma{77, 150, 29, 256};
inline constexpr unsigned kTruncatedPackedShift = 8;
static_assert(kCompressedLuma.red + kCompressedLuma.green + kCompressedLuma.blue == kCompressedLuma.scale);
static_assert(kTruncatedPackedLuma.red + kTruncatedPackedLuma.green + kTruncatedPackedLuma.blue ==
              kTruncatedPackedLuma.scale);
static_assert(1u << kTruncatedPackedShift == kTruncatedPackedLuma.scale);

// The Compressed encoder's colour differences, per pixel:
// U = halfRange x (blue - Y) / blueRange + offset, V the same with red. The
// ranges are the largest magnitudes of blue - Y and red - Y, so U and V stay
// within 2..255 for every input colour and need no limits.
struct CompressedChroma {
  int blueRange;
  int redRange;
  int halfRange;
  int offset;
};
inline constexpr CompressedChroma kCompressedChroma{226, 179, 127, 128};

// The Truncated and Packed encoder's colour differences, per group: the
// group's mean of blue - Y (U) and red - Y (V), its sum over the four pixels
// shifted right by meanShift, times a scale in 256ths.
struct TruncatedPackedChroma {
  int blueScale;
  int redScale;
  unsigned meanShift;
};
inline constexpr TruncatedPackedChroma kTruncatedPackedChroma{141, 181, 2};
static_assert(1u << kTruncatedPackedChroma.meanShift == kPixelsPerGroup);

// weight x component for every component value, so that a luma costs three
// loads instead of three products; greenOffset is added to green's entries
// (a rounding term, folded in once).
template <class Entry>
struct LumaTables {
  Entry red[256];
  Entry green[256];
  Entry blue[256];
};

template <class Entry>
constexpr LumaTables<Entry> MakeLumaTables(LumaWeights weights, unsigned greenOffset) {
  LumaTables<Entry> tables{};
  for (unsigned c = 0; c < 256; ++c) {
    tables.red[c] = static_cast<Entry>(weights.red * c);
    tables.green[c] = static_cast<Entry>(weights.green * c + greenOffset);
    tables.blue[c] = static_cast<Entry>(weights.blue * c);
  }
  return tables;
}

inline constexpr LumaTables<uint32_t> kCompressedLumaTables = MakeLumaTables<uint32_t>(kCompressedLuma, 0);
// With half the scale in green, so that a shift rounds to nearest.
inline constexpr LumaTables<uint16_t> kTruncatedPackedLumaTables =
    MakeLumaTables<uint16_t>(kTruncatedPackedLuma, kTruncatedPackedLuma.scale / 2);
