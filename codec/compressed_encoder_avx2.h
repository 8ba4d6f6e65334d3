// AVX2 twin of EncodeCompressed: the same frame as the plain routine for
// every input. Built for x86-64 only; run it only when ProcessorHasAvx2().
#pragma once

#include <cstdint>

#include "codec/vector_paths.h"

#ifdef VAVIRAVE_AVX2_TWINS
void EncodeCompressedAvx2(const uint8_t* pixels, uint16_t bitCount, uint16_t width, uint16_t height,
                          const uint8_t* colourTable, uint8_t* output);
#endif
