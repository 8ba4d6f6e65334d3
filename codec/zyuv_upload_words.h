// Board YUV words of a run of zyuv groups, four words per group, one routine
// per variant, all of one shape within a variant so that the frame loops take
// them or their vector twins.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/compressed_rows.h"

// words[4g .. 4g + 3] = the board words of the group at groups + g * group
// bytes, for g < count; 4 x count is below 65536.
using GroupWords = void (*)(uint16_t* words, const uint8_t* groups, size_t count);

void TruncatedWords(uint16_t* words, const uint8_t* groups, size_t count);
void PackedWords(uint16_t* words, const uint8_t* groups, size_t count);

// A Compressed row's first group holds its Y0, U and V as they are (see
// RowStartSamples); for it, its own steps for them are not added (rowStart).
// `table` is the chroma nibble table in the uploadTable; `samples` is
// brought to the end of the run.
using CompressedWords = void (*)(uint16_t* words, const uint8_t* groups, size_t count, const uint16_t* table,
                                 const CompressedDeltas& deltas, CompressedSamples& samples, bool rowStart);

void CompressedGroupWords(uint16_t* words, const uint8_t* groups, size_t count, const uint16_t* table,
                          const CompressedDeltas& deltas, CompressedSamples& samples, bool rowStart);
