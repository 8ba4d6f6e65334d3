// The --fps option's value as a frame rate.
#pragma once

#include <string_view>

#include "session/frame_rate.h"

// Frames per second from 0.001 to 1000 as a whole or decimal number ("15",
// "12.5") or an exact fraction ("30000/1001"), kept in lowest terms. A
// decimal rounded from N x 1000/1001 ("29.97", "23.976", "59.94") is that
// fraction, as other video tools store it. Throws UsageError.
FrameRate ParseFrameRate(std::string_view text);
