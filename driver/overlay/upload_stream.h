// The uploads convert a bounded run of pixels at a time into board words on
// the stack and send each run with one bulk store, so that a frame costs a
// few platform calls per row rather than one per pixel.
#pragma once

#include <cstddef>

#include "platform/platform.h"

// Words per run: a 1 KB buffer, a whole row of the common widths.
constexpr size_t kRunWords = 512;

// count zero words to the window's first word, the row fill of the uploads.
void SendZeroWords(FarAddress window, size_t count);
