// Decoding the frames of a zyuv AVI file through the driver, on several
// workers, handed on in frame order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "cli/avi_input.h"
#include "cli/progress_line.h"
#include "image/bitmap.h"

struct DecodeSlot {
  std::vector<uint8_t> bytes;  // the frame's chunk
  Bitmap decoded;              // the driver's 16-bit 5-5-5 picture
  Bitmap widened;              // for the caller's work: 24 bits, say
  std::vector<uint8_t> file;   // for the caller's work: a picture file's bytes
};

// `finish` runs on the worker right after a frame is decoded (widening,
// writing a picture file); `onFrame` runs on the calling thread, in order.
using DecodedFrameWork = std::function<void(size_t frame, DecodeSlot& slot)>;

struct DecodeRun {
  size_t frames = 0;
  double seconds = 0;
};

// Frames first to first + count - 1. A dropped (empty) frame shows the
// picture before it. Throws ToolError for a format the driver refuses, and
// DamagedFrame, after the frames before it, for a frame it cannot decode.
DecodeRun DecodeFrames(const AviInput& input, unsigned threads, size_t first, size_t count,
                       const DecodedFrameWork& finish, const DecodedFrameWork& onFrame, ProgressLine& progress);
