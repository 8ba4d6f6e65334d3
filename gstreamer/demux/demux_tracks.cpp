/*
 * Keeps a stream's clock as a running count of units, which AddChunk extends and ChunkTime scales
 * to nanoseconds, so that a seek can search the chunks by time and then step back to a key frame.
 */
#include "gstreamer/demux/demux_tracks.h"

void AddChunk(DemuxTrack& track, const TrackChunk& chunk) {
  // With a sample size of 4, a chunk of 4096 bytes adds 1024 units; with 0 it adds one.
  const uint64_t units = track.sampleSize == 0 ? 1 : chunk.size / track.sampleSize;
  track.chunks.push_back(chunk);
  track.unitsBefore.push_back(track.unitsBefore.back() + units);
  if (track.video) track.pictures.Add(chunk.size, chunk.lost);
}

GstClockTime ChunkTime(const DemuxTrack& track, size_t index) {
  return gst_util_uint64_scale(track.unitsBefore[index], uint64_t{track.rate.scale} * GST_SECOND, track.rate.rate);
}

size_t ChunkAtTime(const DemuxTrack& track, GstClockTime time) {
  // Searched on the times themselves, so that a chunk's own time finds it
  // whatever the rounding.
  size_t low = 0;
  size_t high = track.chunks.size();
  // Chunk `low` begins at or before `time`, unless it is still 0; `high` is the end or a chunk
  // that begins later.
  while (high - low > 1) {
    const size_t middle = low + (high - low) / 2;
    if (ChunkTime(track, middle) <= time) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

size_t KeyChunkAtOrBefore(const DemuxTrack& track, size_t index) {
  for (size_t i = index + 1; i-- > 0;) {
    if (track.chunks[i].keyframe) return i;
  }
  return 0;
}
