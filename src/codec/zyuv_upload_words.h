// Board YUV words of a run of zyuv groups, four words per group, one routine
// per variant, all of one shape within a variant so that the frame loops take
// them or their vector twins.
#pragma once

#include <cstddef>
#include <cstdint>

// words[4g .. 4g + 3] = the board words of the group at groups + g * group
// bytes, for g < count; 4 x count is below 65536.
using GroupWords = void (*)(uint16_t* words, const uint8_t* groups, size_t count);

void TruncatedWords(uint16_t* words, const uint8_t* groups, size_t count);
void PackedWords(uint16_t* words, const uint8_t* groups, size_t count);

// A Compressed frame's step tables, as the frame carries them.
struct CompressedDeltas {
  uint8_t luma[16];
  uint8_t chroma[16];
};

// The samples a Compressed row has reached: the last luma and the chroma
// pair, which the next group's steps add to. A row's first group holds its
// Y0, U and V as they are; for it, the samples are those values and its own
// steps for them are not added (rowStart).
struct CompressedSamples {
  uint8_t y;
  uint8_t u;
  uint8_t v;
};

// The samples at the start of a row whose first group is `group`.
inline CompressedSamples RowStartSamples(const uint8_t* group) {
  return {static_cast<uint8_t>((group[0] & 0x0F) << 4), static_cast<uint8_t>(group[0] & 0xF0),
          static_cast<uint8_t>(group[1] & 0xF0)};
}

// `table` is the chroma nibble table in the uploadTable; `samples` is
// brought to the end of the run.
using CompressedWords = void (*)(uint16_t* words, const uint8_t* groups, size_t count, const uint16_t* table,
                                 const CompressedDeltas& deltas, CompressedSamples& samples, bool rowStart);

void CompressedGroupWords(uint16_t* words, const uint8_t* groups, size_t count, const uint16_t* table,
                          const CompressedDeltas& deltas, CompressedSamples& samples, bool rowStart);
