// The damage the reader found in an AVI file, counted as the session reads
// it: lost frames show the frame before them, lost PCM sound is silence.
// A record of facts; each front end adds where its users find out more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/avi/avi_reader.h"

struct AviDamage {
  size_t problems = 0;  // places the reader found damage at
  std::string first;    // the first of them, described
  size_t frames = 0;    // of the video stream, lost ones included
  size_t lostFrames = 0;
  size_t firstLost = 0;  // the number of the first lost frame
  uint64_t firstLostOffset = 0;
  size_t lostOtherChunks = 0;    // of the streams besides the video
  uint64_t announcedFrames = 0;  // by the headers
  size_t unlistedLeftOut = 0;    // frame chunks no index lists, not taken

  uint64_t MissingFrames() const { return announcedFrames > frames ? announcedFrames - frames : 0; }
};

AviDamage FindDamage(const AviContents& contents);

// What a front end tells its users beside the facts; an empty one is left
// out of the line.
struct DamagePointers {
  std::string moreProblems;  // where the problems after the first are listed
  std::string unlisted;      // what to do about the frame chunks left out
};

// The damage in one line for an error message; empty for an intact file.
std::string DescribeDamage(const AviDamage& damage, const DamagePointers& pointers = {});
