// Sizes in BITMAPINFOHEADER are 32-bit, but the message layer and the draw
// code take their low 16 bits, as the 16-bit system did.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr uint16_t Low16(LONG value) { return static_cast<uint16_t>(value & 0xFFFF); }
