// Independent frames worked on by several threads at once, each thread with
// its own codec session (its own copy of the driver), and handed on in frame
// order on the calling thread. The output is the same for any thread count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cli/frame_codec.h"

// `work(session, frame, slot)` runs on a worker; `emit(frame, slot)` then
// runs on the calling thread, frames in order. A slot's buffers belong to
// one frame from its work until its emit returns; there are `slots` of them
// (at least one per session), so buffers live across frames. The first
// exception of a work (in frame order) or of an emit stops the run and is
// rethrown here.
using FrameWork = std::function<void(CodecSession& session, size_t frame, size_t slot)>;
using FrameEmit = std::function<void(size_t frame, size_t slot)>;

void RunFramePipeline(const std::vector<std::unique_ptr<CodecSession>>& sessions, size_t frames, size_t slots,
                      const FrameWork& work, const FrameEmit& emit);

// Slots for `sessions` workers whose frames need `slotBytes` each: several
// frames per worker, so that one worker held up (by the emit, or by the
// system) does not stop the others, within a bound on the memory taken.
size_t SlotsFor(size_t sessions, uint64_t slotBytes);
