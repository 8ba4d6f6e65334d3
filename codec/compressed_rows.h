// What every reader of Compressed rows shares: the step tables the frame
// carries, the samples a row has reached, and how a row starts.
#pragma once

#include <cstdint>
#include <cstring>

#include "codec/zyuv_formats.h"

// A Compressed frame's step tables, as its header carries them.
struct CompressedDeltas {
  uint8_t luma[16];
  uint8_t chroma[16];
};

// The frame's own step tables; readers use them as found.
inline CompressedDeltas DeltasOfFrame(const uint8_t* frame) {
  CompressedDeltas deltas;
  std::memcpy(deltas.luma, frame + kLumaDeltasOffset, sizeof deltas.luma);
  std::memcpy(deltas.chroma, frame + kChromaDeltasOffset, sizeof deltas.chroma);
  return deltas;
}

// The samples a Compressed row has reached: the last luma and the chroma
// pair, which the next group's steps add to (modulo 256).
struct CompressedSamples {
  uint8_t y;
  uint8_t u;
  uint8_t v;
};

// A row's first group holds Y0, U and V as absolute top nibbles: the
// samples at the start of a row whose first group is `group`.
constexpr CompressedSamples RowStartSamples(const uint8_t* group) {
  return {static_cast<uint8_t>((group[0] & 0x0F) << 4), static_cast<uint8_t>(group[0] & 0xF0),
          static_cast<uint8_t>(group[1] & 0xF0)};
}
