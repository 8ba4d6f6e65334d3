// A GStreamer video frame as the rows the session decodes a picture into:
// top-down, the driver's 16-bit 5-5-5 rows copied for RGB15, widened to
// 8-bit channels for BGR and RGB as the tool widens them.
#pragma once

#include <gst/video/video.h>

#include "session/frame_codec.h"

// `frame` is mapped for writing, of the picture's size, in RGB15, BGR or RGB.
PictureRows RowsOf(GstVideoFrame& frame);
