// AVX2 twins of the RGB upload words: the same words as rgb_upload_words.h
// for every input, nothing read beyond the run's pixels. Built for x86-64
// only; run them only when ProcessorHasAvx2().
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/vector_paths.h"

#ifdef VAVIRAVE_AVX2_TWINS
void Rgb24WordsAvx2(uint16_t* words, const uint8_t* pixels, size_t count, const uint16_t* table);
void Rgb32WordsAvx2(uint16_t* words, const uint8_t* pixels, size_t count, const uint16_t* table);
#endif
