// Independent frames worked on by worker threads, each with its own codec
// session (its own copy of the driver), and handed on in frame order on the
// calling thread, which writes them while the workers go on. The output is
// the same for any thread count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "session/frame_codec.h"
#include "session/worker_shape.h"

// The sessions of `count` workers, each with its own copy of the driver.
std::vector<std::unique_ptr<CodecSession>> MakeCodecSessions(unsigned count);

// `work(session, frame, slot)` runs on a worker; `emit(frame, slot)` then
// runs on the calling thread, frames in order. A slot's buffers belong to
// one frame from its work until its emit returns; there are `slots` of them
// (at least one per session), so buffers live across frames. With one slot
// the work and the emit of each frame run in turn on the calling thread.
// The first exception of a work (in frame order) or of an emit stops the run
// and is rethrown here.
using FrameWork = std::function<void(CodecSession& session, size_t frame, size_t slot)>;
using FrameEmit = std::function<void(size_t frame, size_t slot)>;

void RunFramePipeline(std::span<const std::unique_ptr<CodecSession>> sessions, size_t frames, size_t slots,
                      const FrameWork& work, const FrameEmit& emit);

// The workers' sessions kept from one run of the pipeline to the next (the
// files of a batch, the batches of a stream), so that each worker's copy of
// the driver is loaded once; a session begins anew when the format changes.
class CodecSessionPool {
 public:
  // The first `count` sessions, the missing ones made now.
  std::span<const std::unique_ptr<CodecSession>> Take(unsigned count);

 private:
  std::vector<std::unique_ptr<CodecSession>> sessions_;
};
