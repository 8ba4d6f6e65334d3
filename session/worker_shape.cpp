#include "session/worker_shape.h"

#include <sched.h>

#include <algorithm>
#include <thread>

unsigned UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  return std::max(std::thread::hardware_concurrency(), 1u);
}

PipelineShape ShapeFor(unsigned threads, size_t frames, uint64_t workerBytes, uint64_t slotBytes) {
  PipelineShape shape;
  if (frames <= 1) return shape;
  // Each worker with the slot it works in, and at least one slot more for
  // the frame being written.
  const uint64_t perWorker = std::max<uint64_t>(workerBytes + slotBytes, 1);
  const uint64_t wanted = std::min<uint64_t>(frames, std::max(threads, 1u));
  shape.workers = static_cast<unsigned>(
      std::clamp<uint64_t>((kPipelineMemory - std::min(kPipelineMemory, slotBytes)) / perWorker, 1, wanted));
  // One worker whose frame alone passes the budget: one frame at a time,
  // worked and written in turn.
  if (shape.workers == 1 && workerBytes + 2 * slotBytes > kPipelineMemory) return shape;
  const uint64_t spare =
      (kPipelineMemory - std::min(kPipelineMemory, shape.workers * perWorker)) / std::max<uint64_t>(slotBytes, 1);
  shape.slots = shape.workers + static_cast<size_t>(std::clamp<uint64_t>(spare, 1, shape.workers));
  return shape;
}
