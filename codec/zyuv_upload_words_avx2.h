// AVX2 twins of the zyuv upload words: the same words as zyuv_upload_words.h
// for every input, nothing read beyond the run's groups. Built for x86-64
// only; run them only when ProcessorHasAvx2().
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/vector_paths.h"
#include "codec/zyuv_upload_words.h"

#ifdef VAVIRAVE_AVX2_TWINS
void TruncatedWordsAvx2(uint16_t* words, const uint8_t* groups, size_t count);
void PackedWordsAvx2(uint16_t* words, const uint8_t* groups, size_t count);
void CompressedGroupWordsAvx2(uint16_t* words, const uint8_t* groups, size_t count, const uint16_t* table,
                              const CompressedDeltas& deltas, CompressedSamples& samples, bool rowStart);
#endif
