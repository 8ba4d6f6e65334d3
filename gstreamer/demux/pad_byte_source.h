// The bytes upstream of a pad in pull mode as the AVI reader reads them:
// random access through gst_pad_pull_range, with the last block kept, as
// the reader walks chunk headers a few bytes at a time.
#pragma once

#include <gst/gst.h>

#include <string>
#include <vector>

#include "media/avi/byte_source.h"

class PadByteSource final : public ByteSource {
 public:
  // `size` from a duration query in bytes; `name` for messages.
  PadByteSource(GstPad* sinkPad, uint64_t size, std::string name);
  uint64_t Size() const override { return size_; }
  // Throws ToolError when upstream cannot give the bytes (a flush, a read
  // error); the flow result is kept for the caller.
  void Read(uint64_t offset, std::span<uint8_t> into) const override;
  const std::string& Name() const override { return name_; }
  GstFlowReturn LastFlow() const { return lastFlow_; }

  // The chunk's bytes as a buffer straight from upstream, or null with the
  // flow result; read into `into` where given (taken, large enough).
  GstBuffer* PullBuffer(uint64_t offset, uint32_t size, GstFlowReturn& flow, GstBuffer* into = nullptr) const;

 private:
  GstPad* pad_;
  uint64_t size_;
  std::string name_;
  mutable std::vector<uint8_t> block_;
  mutable uint64_t blockOffset_ = 0;
  mutable GstFlowReturn lastFlow_ = GST_FLOW_OK;
};
