// Rows of the driver's 16-bit 5-5-5 pixels widened to 8-bit channels, each
// 5-bit channel as `v << 3 | v >> 2` (bit 15 ignored), blue first (as DIBs,
// PNG output and PSNR take them) or red first (as GStreamer's RGB): the plain
// routines, and their vector twins, which write the same bytes faster.
#pragma once

#include <cstdint>

struct WideningRoutines {
  // `width` pixels of `in` (2 bytes each, little-endian) to `width` x 3 bytes
  // of `bgr`; nothing past them is read or written.
  void (*widenRgb555Row)(const uint8_t* in, uint8_t* bgr, uint32_t width);
  // The same with red first: `width` x 3 bytes of red, green, blue.
  void (*widenRgb555RowRedFirst)(const uint8_t* in, uint8_t* rgb, uint32_t width);
};

const WideningRoutines& PlainWidening();
// The AVX2 twin, or null when this build or processor has none.
const WideningRoutines* VectorWidening();
// The twin unless there is none or the plain routines are forced
// (VAVIRAVE_PLAIN). Chosen at the first call.
const WideningRoutines& Widening();
