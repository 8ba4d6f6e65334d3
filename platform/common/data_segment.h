// The module's single data segment: 64 KB shared by every task, addressed by
// 16-bit offsets. The module's static data sits at its start and the local
// heap at its top, so an offset into it is never 0 or 1 for a heap block.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kDataSegmentBytes = 65536;

struct DataSegment {
  alignas(16) uint8_t bytes[kDataSegmentBytes];
};

// The segment of the module whose code is running on this thread.
DataSegment& CurrentDataSegment();

// Makes `segment` current for the lifetime of the scope, as loading DS in an
// exported function's prologue does; scopes nest.
class DataSegmentScope {
 public:
  explicit DataSegmentScope(DataSegment& segment);
  ~DataSegmentScope();
  DataSegmentScope(const DataSegmentScope&) = delete;
  DataSegmentScope& operator=(const DataSegmentScope&) = delete;

 private:
  DataSegment* previous_;
};

inline uint16_t SegmentOffset(const void* pointer) {
  return static_cast<uint16_t>(static_cast<const uint8_t*>(pointer) - CurrentDataSegment().bytes);
}
inline void* SegmentPointer(uint16_t offset) { return CurrentDataSegment().bytes + offset; }
