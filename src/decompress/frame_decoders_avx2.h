// AVX2 twins of the frame decoders: the same bytes out as frame_decoders.h
// for every input, the same bytes left untouched. Built for x86-64 only;
// run them only when ProcessorHasAvx2().
#pragma once

#include <cstdint>

#include "common/vector_paths.h"

#ifdef VAVIRAVE_AVX2_TWINS
void DecodeCompressedFrameAvx2(uint8_t* destination, const uint8_t* source, const uint16_t* table,
                               uint16_t width, uint16_t height);
void UnpackTruncatedFrameAvx2(const uint8_t* source, uint16_t* destination, uint16_t width,
                              uint16_t height);
void UnpackPackedFrameAvx2(const uint8_t* source, uint16_t* destination, uint16_t width,
                           uint16_t height);
void ConvertUnpackedFrameAvx2(uint8_t* destination, const uint16_t* source, const uint16_t* table,
                              uint16_t width, uint16_t height, uint32_t sourceRowBytes);
#endif
