// AVX2 twin of EncodeTruncatedPacked: the same frame as the plain routine
// for every staged input. Built for x86-64 only; run it only when
// ProcessorHasAvx2().
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/vector_paths.h"
#include "codec/zyuv_formats.h"

#ifdef VAVIRAVE_AVX2_TWINS
void EncodeTruncatedPackedAvx2(const uint8_t* rows, size_t rowStride, uint8_t* output, uint16_t width, uint16_t height,
                               uint16_t outputWidth, FormatVariant variant);
#endif
