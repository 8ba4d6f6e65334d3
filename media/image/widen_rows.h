// Rows of the driver's 16-bit 5-5-5 pixels widened to 8-bit blue, green,
// red, each 5-bit channel as `v << 3 | v >> 2` (bit 15 ignored): the plain
// routine, and its vector twin, which writes the same bytes faster.
#pragma once

#include <cstdint>

struct WideningRoutines {
  // `width` pixels of `in` (2 bytes each, little-endian) to `width` x 3 bytes
  // of `bgr`; nothing past them is read or written.
  void (*widenRgb555Row)(const uint8_t* in, uint8_t* bgr, uint32_t width);
};

const WideningRoutines& PlainWidening();
// The AVX2 twin, or null when this build or processor has none.
const WideningRoutines* VectorWidening();
// The twin unless there is none or the plain routines are forced
// (VAVIRAVE_PLAIN). Chosen at the first call.
const WideningRoutines& Widening();
