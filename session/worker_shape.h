// How many workers a front end decodes or encodes frames on, and how many
// frames it keeps in flight: the processors it may use, within one memory
// budget whatever the thread count. The tool and the plugin both follow it.
#pragma once

#include <cstddef>
#include <cstdint>

// The processors this process may run on (its affinity mask, as taskset
// sets it), at least 1.
unsigned UsableProcessors();

struct PipelineShape {
  unsigned workers = 1;
  size_t slots = 1;  // the frames in flight
};

// Workers and slots for `frames` frames on at most `threads` workers, where
// each worker's session takes `workerBytes` (the driver's buffers) and each
// slot `slotBytes`: a slot per worker and up to as many again, so that the
// writing and a worker held up by the system do not stop the others, all
// within one memory budget whatever the thread count. No more than that:
// workers faster than the writer fill every slot, and the frame written
// then was made as many frames before, out of the cache by now (one worker
// with four slots instead of two decoded 1080p to a file 10 % slower).
// Large frames get fewer workers and slots, down to one worker and two
// slots, and frames of which two would pass the budget one worker and one
// slot, as does a run of one frame.
PipelineShape ShapeFor(unsigned threads, size_t frames, uint64_t workerBytes, uint64_t slotBytes);

// The memory ShapeFor keeps the workers and slots within.
constexpr uint64_t kPipelineMemory = uint64_t{96} << 20;
