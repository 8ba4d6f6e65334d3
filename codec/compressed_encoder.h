// The Compressed-variant encoder: 4-bit delta codes against running
// predictors, behind the 48-byte frame header.
#pragma once

#include <cstdint>

struct QuantisedStep {
  uint8_t code;       // 0 to 15
  uint8_t predictor;  // the new predictor, as a decoder computes it
};

extern const uint8_t quantiserTable[256];

QuantisedStep QuantiseStep(uint8_t target, uint8_t predictor);

// Codes a bottom-up DIB of bitCount 8, 16 or 24 (rows padded to 4 bytes) into
// `output`, which must hold FrameBytesOccupied(Compressed, width, height)
// bytes. colourTable is read for 8-bit input only: all of its 256 4-byte
// entries (blue, green, red, reserved), once per frame. A frame narrower than
// one group or with no rows gets the header alone; any other bit count writes
// nothing.
void EncodeCompressed(const uint8_t* pixels, uint16_t bitCount, uint16_t width, uint16_t height,
                      const uint8_t* colourTable, uint8_t* output);
