// Buffers for the video chunks of pulled data: upstream reads each frame
// into one, and it comes back once downstream lets go of it, so that after
// the first few a frame takes no new memory (nor the kernel's zeroing of
// it). Each buffer holds the track's largest chunk; a chunk under half of
// that gets a buffer of its own, so that no buffer is more than twice the
// bytes it carries.
#pragma once

#include <gst/gst.h>

#include <cstdint>
#include <vector>

#include "gstreamer/demux/demux_tracks.h"

class ChunkPool {
 public:
  explicit ChunkPool(const std::vector<TrackChunk>& chunks);
  ~ChunkPool();
  ChunkPool(const ChunkPool&) = delete;
  ChunkPool& operator=(const ChunkPool&) = delete;

  // A buffer of `size` bytes to pull a chunk into, or null when the chunk
  // is to get a buffer of its own.
  GstBuffer* For(uint32_t size) const;

 private:
  GstBufferPool* pool_ = nullptr;
  uint32_t bufferSize_ = 0;
};
