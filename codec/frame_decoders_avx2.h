// AVX2 twins of the frame decoders: the same bytes out as frame_decoders.h
// for every input, the same bytes left untouched. Built for x86-64 only;
// run them only when ProcessorHasAvx2(). They compute the entries of the
// table FillYuvToRgbTable builds, the one the message layer passes, instead
// of reading it; the Truncated and Packed twins unpack in registers and
// leave the words buffer as it was.
#pragma once

#include <cstdint>

#include "codec/vector_paths.h"

#ifdef VAVIRAVE_AVX2_TWINS
void DecodeCompressedFrameAvx2(uint8_t* destination, const uint8_t* source, const uint16_t* table, uint16_t width,
                               uint16_t height);
void DecodeTruncatedFrameAvx2(uint8_t* destination, const uint8_t* source, uint16_t* words, const uint16_t* table,
                              uint16_t width, uint16_t height);
void DecodePackedFrameAvx2(uint8_t* destination, const uint8_t* source, uint16_t* words, const uint16_t* table,
                           uint16_t width, uint16_t height);
#endif
