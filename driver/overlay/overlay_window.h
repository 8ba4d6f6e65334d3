// The board's overlay window: placed over the playback window, or over the
// whole screen, and on its first placement on a connection also given the
// key, switched on, and programmed for the frame size and input format.
#pragma once

#include <cstdint>

// A board that does not finish the programming run within this many status
// reads is taken for hung.
constexpr int kBoardStatusPolls = 10000;

// fullScreen: cover the screen rather than the playback window.
void AR_DrawWindows(uint8_t fullScreen);
