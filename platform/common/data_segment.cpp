#include "platform/common/data_segment.h"

#include <cstdio>
#include <cstdlib>

namespace {
// One current segment per thread: each worker thread runs its own copy of
// the module.
thread_local DataSegment* current = nullptr;
}  // namespace

DataSegment& CurrentDataSegment() {
  if (current == nullptr) {
    std::fputs("no module data segment is current on this thread\n", stderr);
    std::abort();
  }
  return *current;
}

DataSegmentScope::DataSegmentScope(DataSegment& segment) : previous_(current) { current = &segment; }

DataSegmentScope::~DataSegmentScope() { current = previous_; }
