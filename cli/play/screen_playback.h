// A zyuv clip played on the simulated PC, as a Video for Windows player
// plays it: through the driver's draw handler onto the overlay board (the
// video shown where the playback window is painted in the colour key), or
// through the VGA, each frame decompressed by the driver and drawn into the
// window as a bitmap. What comes back is what the monitor shows.
#pragma once

#include <cstddef>
#include <string>

#include "cli/decode/decode_frames.h"
#include "machine/machine.h"
#include "machine/screenshot.h"
#include "session/frame_rate.h"

enum class PlaybackPath { Overlay, Vga };

struct PlaybackSettings {
  PlaybackPath path = PlaybackPath::Overlay;
  machine::DisplayMode display = machine::DisplayMode::Rgb24;
  size_t lastFrame = 0;  // frames 0 to lastFrame are drawn, in order
  FrameRate rate;        // what ICDrawBegin is told
};

struct PlaybackScreen {
  machine::Image screen;  // after the last frame drawn
  machine::Rect window;   // the playback window's client area, on the screen
  size_t framesDrawn = 0;
  // Why playback ended before lastFrame (where, and what was wrong with the
  // frame); empty when every frame was drawn.
  std::string stoppedBy;
};

// The screen is the smallest of the usual sizes from 640x480 up that holds
// the window, which sits in its middle. Throws ToolError naming the input
// when the format cannot be played at all (not zyuv, too large, refused by
// the driver, no board).
PlaybackScreen PlayOnScreen(const EncodedFrameSource& input, const PlaybackSettings& settings);

// "640x480 24-bit", for messages.
std::string DisplayText(const machine::Image& screen, machine::DisplayMode mode);
