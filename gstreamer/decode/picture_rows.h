// The driver's picture (a bottom-up 16-bit 5-5-5 DIB) into a GStreamer video
// frame, whose rows run top-down: copied for RGB15, widened to 8-bit
// channels for BGR and RGB as the tool widens them.
#pragma once

#include <gst/video/video.h>

#include "media/image/bitmap.h"

// `frame` is mapped for writing, of the picture's size, in RGB15, BGR or RGB.
void StorePicture(const Bitmap& picture, GstVideoFrame& frame);
