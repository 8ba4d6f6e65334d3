// The streams the demuxer plays out: each a list of chunks with the time at
// which each starts, from the stream's rate and, for sound, its sample size.
#pragma once

#include <gst/gst.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "session/frame_pictures.h"
#include "session/frame_rate.h"

struct TrackChunk {
  uint64_t offset = 0;  // of the data, after the chunk header
  uint32_t size = 0;    // of a lost chunk: the room the index gives it, or 0
  bool keyframe = true;
  // Known from an index but not found: no bytes to send, only its time.
  bool lost = false;
};

struct DemuxTrack {
  unsigned stream = 0;  // the AVI stream number
  bool video = false;
  FrameRate rate;
  // Bytes per sample of a sound stream; 0 when each chunk is one block
  // (and for video, where each chunk is one frame).
  uint32_t sampleSize = 0;
  std::vector<TrackChunk> chunks;
  // Samples (or chunks) before each chunk, and after the last: the clock
  // of the stream.
  std::vector<uint64_t> unitsBefore{0};
  // Video: the chunk whose picture each frame shows.
  FramePictures pictures;

  size_t next = 0;    // the chunk to send next
  bool done = false;  // sent to the end, or to the segment's stop
};

// Appends a chunk, keeping the clock and the pictures up to date.
void AddChunk(DemuxTrack& track, const TrackChunk& chunk);

// When chunk `index` begins; `index` == chunks.size() gives the stream's end.
GstClockTime ChunkTime(const DemuxTrack& track, size_t index);

// The chunk playing at `time`: the last one that begins at or before it (0
// before the first).
size_t ChunkAtTime(const DemuxTrack& track, GstClockTime time);

// The key frame at or before chunk `index` (the first chunk when there is none).
size_t KeyChunkAtOrBefore(const DemuxTrack& track, size_t index);
