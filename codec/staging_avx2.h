// The twin of StageFrom16 (AVX2): the same staged bytes as the plain
// routine. Built for x86-64 only; run them only when ProcessorHasAvx2().
#pragma once

#include <cstdint>

#include "codec/vector_paths.h"

#ifdef VAVIRAVE_AVX2_TWINS
void StageFrom16Avx2(const uint8_t* pixels, uint8_t* staging, uint16_t width, uint16_t height);
#endif
