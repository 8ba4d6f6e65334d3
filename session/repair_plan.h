// What repair makes of a recovered AVI file, without decoding a frame: every
// frame and every chunk of the other streams copied byte for byte in the
// input's order, a lost frame as a dropped-frame entry (an empty chunk, as
// capture programs write one) so that the timing holds, lost PCM sound as
// silence of its length; the headers, frame counts and indexes made anew by
// the writer. The tool's repair and the page's save of the repaired file
// both write it from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/avi/avi_writer.h"
#include "session/avi_input.h"
#include "session/other_streams.h"

struct RepairCounts {
  size_t frames = 0;           // written, dropped-frame entries included
  size_t emptyFrames = 0;      // dropped frames of the input, kept as they were
  size_t lostFrames = 0;       // lost to damage, written as dropped frames
  uint64_t missingFrames = 0;  // announced by the headers, found nowhere
  size_t chunks = 0;           // of the other streams, written
  size_t silencedChunks = 0;   // lost PCM sound, written as silence
  uint64_t silenceBytes = 0;
  size_t droppedChunks = 0;   // lost chunks with nothing to put in their place
  size_t paletteChanges = 0;  // of the video, which the output's format cannot carry
  size_t unlistedFrames = 0;  // frame chunks no index lists, left out as the reader was asked
  uint64_t outputBytes = 0;   // the most the output takes

  // Whether the output lacks anything the input once held.
  bool Dropped() const {
    return lostFrames > 0 || missingFrames > 0 || silencedChunks > 0 || droppedChunks > 0 || paletteChanges > 0 ||
           unlistedFrames > 0;
  }
};

struct RepairPlan {
  AviWriterSettings settings;
  RepairCounts counts;
};

// The output's streams, their lengths counted from what will be written.
// Throws ToolError naming the input when it has no frame to write, and
// when it has more streams than an output can take.
RepairPlan PlanRepair(const AviInput& input, const OtherStreams& others);

// Copies every chunk into a writer made with the plan's settings, in the
// input's order, some frames at a time: a caller reports progress, and may
// stop, between steps (the page's worker takes a cancel only then).
class RepairWriter {
 public:
  RepairWriter(const AviInput& input, OtherStreams& others, AviWriter& writer);

  // Copies up to `frames` more frames, each with the chunks of the other
  // streams before it; true once everything is copied (the writer's
  // Finish() is the caller's).
  bool Step(size_t frames);
  size_t Done() const { return done_; }

 private:
  const AviInput& input_;
  OtherStreams& others_;
  AviWriter& writer_;
  std::vector<uint8_t> bytes_;
  size_t done_ = 0;
};

// The damage the reader found, in a clause: "found <its first place> and 2
// more", or "no damage found".
std::string DescribeFound(const AviContents& contents);
// "75 frames, 120 chunks of sound and other streams": what the output holds.
std::string DescribeRepair(const RepairCounts& counts);
// What the output lacks, for the error: "3 frames lost to damage (written as
// dropped frames), ..."; empty when nothing.
// `unlistedPointer` says what to do about frame chunks no index lists (for
// the tool, its option); empty leaves it out.
std::string DescribeLoss(const RepairCounts& counts, const std::string& unlistedPointer = "");
