// WebAssembly SIMD twins of the frame decoders: the same bytes out as
// frame_decoders.h for every input, the same bytes left untouched. Built
// only for WebAssembly with 128-bit SIMD. They compute the entries of the
// table FillYuvToRgbTable builds, the one the message layer passes, instead
// of reading it; the Truncated and Packed twins leave the words buffer as
// it was.
#pragma once

#include <cstdint>

#include "codec/vector_paths.h"

#ifdef VAVIRAVE_WASM_TWINS
void DecodeCompressedFrameWasm(uint8_t* destination, const uint8_t* source, const uint16_t* table, uint16_t width,
                               uint16_t height);
void DecodeTruncatedFrameWasm(uint8_t* destination, const uint8_t* source, uint16_t* words, const uint16_t* table,
                              uint16_t width, uint16_t height);
void DecodePackedFrameWasm(uint8_t* destination, const uint8_t* source, uint16_t* words, const uint16_t* table,
                           uint16_t width, uint16_t height);
#endif
