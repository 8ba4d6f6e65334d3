/*
 * Serves the AVI reader's small reads from one kept block and pulls from upstream only when a read
 * falls outside it. Both ways go through PullBuffer, which also hands out whole chunks as buffers
 * and records the last flow result.
 */
#include "gstreamer/demux/pad_byte_source.h"

#include <algorithm>
#include <cstring>

#include "media/common/tool_error.h"

namespace {

// Chunk headers lie close together; one pull serves many of them.
constexpr uint64_t kBlockBytes = 64 * 1024;

}  // namespace

PadByteSource::PadByteSource(GstPad* sinkPad, uint64_t size, std::string name)
    : pad_(sinkPad), size_(size), name_(std::move(name)) {}

GstBuffer* PadByteSource::PullBuffer(uint64_t offset, uint32_t size, GstFlowReturn& flow, GstBuffer* into) const {
  GstBuffer* buffer = into;
  flow = gst_pad_pull_range(pad_, offset, size, &buffer);
  lastFlow_ = flow;
  // A failed pull leaves the buffer given as it was.
  if (flow != GST_FLOW_OK) {
    if (into != nullptr) gst_buffer_unref(into);
    return nullptr;
  }
  // A pull that reaches the end of the data may succeed with fewer bytes; a partial chunk counts
  // as the end of the stream.
  if (gst_buffer_get_size(buffer) < size) {
    gst_buffer_unref(buffer);
    flow = lastFlow_ = GST_FLOW_EOS;
    return nullptr;
  }
  return buffer;
}

void PadByteSource::Read(uint64_t offset, std::span<uint8_t> into) const {
  // Subtracting from `size_` keeps the test right where `offset` plus the length would overflow.
  if (offset > size_ || into.size() > size_ - offset) throw std::out_of_range("PadByteSource: read past the end");
  if (into.empty()) return;
  const bool inBlock = offset >= blockOffset_ && offset - blockOffset_ + into.size() <= block_.size();
  if (!inBlock) {
    // A read larger than a block goes straight to the caller and leaves the kept block as it was.
    if (into.size() > kBlockBytes) {
      GstFlowReturn flow = GST_FLOW_OK;
      GstBuffer* buffer = PullBuffer(offset, static_cast<uint32_t>(into.size()), flow);
      if (buffer == nullptr) throw ToolError(name_, std::string("cannot read: ") + gst_flow_get_name(flow));
      gst_buffer_extract(buffer, 0, into.data(), into.size());
      gst_buffer_unref(buffer);
      return;
    }
    const auto length = static_cast<uint32_t>(std::min(kBlockBytes, size_ - offset));
    GstFlowReturn flow = GST_FLOW_OK;
    GstBuffer* buffer = PullBuffer(offset, length, flow);
    if (buffer == nullptr) throw ToolError(name_, std::string("cannot read: ") + gst_flow_get_name(flow));
    block_.resize(length);
    gst_buffer_extract(buffer, 0, block_.data(), length);
    gst_buffer_unref(buffer);
    // Changed only after a successful pull, so that the offset and the kept bytes still match when
    // one throws.
    blockOffset_ = offset;
  }
  std::memcpy(into.data(), block_.data() + (offset - blockOffset_), into.size());
}
