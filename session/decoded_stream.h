// The uncompressed video stream an AVI input's frames make once decoded:
// what every front end writes when it saves them as an AVI file.
#pragma once

#include <cstdint>

#include "media/avi/avi_writer.h"
#include "session/avi_input.h"

// The input's size and frame rate at `depth` bits (16, the driver's own
// picture, or 24, widened); no other streams.
AviWriterSettings DecodedStream(const AviInput& input, uint16_t depth);
