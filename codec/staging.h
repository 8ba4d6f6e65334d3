// Staging of 8 and 16-bit input for the Truncated and Packed encoder: the
// pixels as the blue, green, red triples that encoder reads.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kStagedPixelBytes = 3;  // blue, green, red

// Staging writes height rows of 3 x width bytes (blue, green, red), keeping
// the input's row order; the input rows are DIB rows padded to 4 bytes.
// 24-bit rows already hold such triples: the encoder reads them in place.
void StageFrom8(const uint8_t* pixels, uint8_t* staging, uint16_t width, uint16_t height, const uint8_t* colourTable);
void StageFrom16(const uint8_t* pixels, uint8_t* staging, uint16_t width, uint16_t height);
