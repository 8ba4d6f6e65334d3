#include "gstreamer/demux/chunk_pool.h"

#include <algorithm>

ChunkPool::ChunkPool(const std::vector<TrackChunk>& chunks) {
  for (const TrackChunk& chunk : chunks) {
    if (!chunk.lost) bufferSize_ = std::max(bufferSize_, chunk.size);
  }
  if (bufferSize_ == 0) return;
  pool_ = gst_buffer_pool_new();
  GstStructure* config = gst_buffer_pool_get_config(pool_);
  // As many buffers as downstream holds frames at once, no fewer and no more.
  gst_buffer_pool_config_set_params(config, nullptr, bufferSize_, 0, 0);
  if (!gst_buffer_pool_set_config(pool_, config) || !gst_buffer_pool_set_active(pool_, TRUE)) {
    gst_clear_object(&pool_);
  }
}

ChunkPool::~ChunkPool() {
  if (pool_ == nullptr) return;
  // Buffers still downstream are freed as they come back.
  gst_buffer_pool_set_active(pool_, FALSE);
  gst_object_unref(pool_);
}

GstBuffer* ChunkPool::For(uint32_t size) const {
  if (pool_ == nullptr || size > bufferSize_ || size < bufferSize_ / 2) return nullptr;
  GstBuffer* buffer = nullptr;
  if (gst_buffer_pool_acquire_buffer(pool_, &buffer, nullptr) != GST_FLOW_OK) return nullptr;
  // The chunk's own size, which a short read makes shorter (upstream fills
  // a buffer given to it without resizing it to what was asked); the pool
  // gives the buffer its whole size back when it returns.
  gst_buffer_set_size(buffer, size);
  return buffer;
}
