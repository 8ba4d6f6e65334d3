// Frames longer than their format takes: the header states a smaller size,
// or the biBitCount of a smaller variant, than the frames were made with.
// The driver decodes them (and encode reads uncompressed ones) as the
// header says, into a picture that is not the one they hold, so info,
// decode and encode report them as damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/avi/avi_reader.h"

struct LongFrames {
  size_t count = 0;
  uint64_t extraBytes = 0;   // past the format's size, over all of them
  size_t first = 0;          // the number of the first one
  uint64_t firstOffset = 0;  // and where its chunk lies
  uint64_t formatBytes = 0;  // the most a frame of the format takes
};

// None for a format that is neither a zyuv variant nor uncompressed, or
// has no size a frame can take.
LongFrames FindLongFrames(const AviContents& contents);

// "3 frames are longer than the 57648 bytes of their format (...)".
std::string DescribeLongFrames(const LongFrames& frames);
