// What the monitor shows: the display's screen, with the board's video laid
// over it by the overlay.
#pragma once

#include <string>

#include "machine/image.h"

namespace machine {

struct Machine;

// The screen, and where the overlay is shown, inside the board's screen
// rectangle, the video scaled (nearest pixel) from its source rectangle to
// the screen rectangle: on every pixel whose value matches the colour key in
// the bits the display uses, or on all of them after the full-screen switch.
// Source pixels outside the board's picture show black.
Image Screenshot(const Machine& machine);

bool SaveScreenshot(const Machine& machine, const std::string& path, std::string& error);

}  // namespace machine
