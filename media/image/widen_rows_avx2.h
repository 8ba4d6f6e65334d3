// The AVX2 twins of the 5-5-5 row widenings in widen_rows.h: run it only when
// ProcessorHasAvx2().
#pragma once

#include <cstdint>

#include "codec/vector_paths.h"

#ifdef VAVIRAVE_AVX2_TWINS
void WidenRgb555RowAvx2(const uint8_t* in, uint8_t* bgr, uint32_t width);
void WidenRgb555RowRedFirstAvx2(const uint8_t* in, uint8_t* rgb, uint32_t width);
#endif
