/*
 * Runs the work of frames on several threads while the calling thread emits the results in frame
 * order. Workers claim numbers from a shared counter, and the frame number modulo the slot count
 * picks the slot. A worker waits while its frame would reuse a slot not yet emitted; the emitter
 * waits for the frame next in line. A work's exception is kept in its slot and rethrown at that
 * frame's turn.
 */
#include "cli/pipeline/frame_pipeline.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

class Pipeline {
 public:
  Pipeline(size_t frames, size_t slots) : frames_(frames), slots_(slots), done_(slots, kNone), errors_(slots) {}

  // A worker's loop: take the next frame whose slot is free, work it, mark it done.
  void Work(CodecSession& session, const FrameWork& work) {
    for (;;) {
      size_t frame = 0;
      {
        std::unique_lock lock(mutex_);
        // Frames inside this window have distinct slots. With 4 slots and emitted_ at 3, frames 3
        // to 6 may be in work, while frame 7 waits because it shares slot 3 with frame 3.
        slotFree_.wait(lock, [&] { return stop_ || next_ >= frames_ || next_ < emitted_ + slots_; });
        if (stop_ || next_ >= frames_) return;
        frame = next_++;
      }
      const size_t slot = frame % slots_;
      std::exception_ptr error;
      try {
        // The lock is not held here, so the works of different frames overlap.
        work(session, frame, slot);
      } catch (...) {
        error = std::current_exception();
      }
      std::lock_guard lock(mutex_);
      done_[slot] = frame;
      errors_[slot] = error;
      if (frame == emitted_) frameDone_.notify_one();  // only the frame next in line wakes the emitter
    }
  }

  // The calling thread's loop: each frame in turn, once its work is done.
  void Emit(const FrameEmit& emit) {
    for (size_t frame = 0; frame < frames_; ++frame) {
      const size_t slot = frame % slots_;
      {
        std::unique_lock lock(mutex_);
        frameDone_.wait(lock, [&] { return done_[slot] == frame; });
        if (errors_[slot]) std::rethrow_exception(errors_[slot]);
      }
      emit(frame, slot);
      // Taken after emit returns: until emitted_ advances, no worker may write to this slot.
      std::lock_guard lock(mutex_);
      done_[slot] = kNone;
      emitted_ = frame + 1;
      slotFree_.notify_one();  // one slot came free: one worker can go on
    }
  }

  // Needed after a full run too, as workers may still be asleep when the last frame has been
  // taken.
  void Stop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    slotFree_.notify_all();
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  const size_t frames_;
  const size_t slots_;
  std::mutex mutex_;
  std::condition_variable slotFree_;   // workers wait here
  std::condition_variable frameDone_;  // the emitter waits here
  size_t next_ = 0;
  size_t emitted_ = 0;
  bool stop_ = false;
  std::vector<size_t> done_;  // per slot: the frame whose work is done in it
  std::vector<std::exception_ptr> errors_;
};

}  // namespace

// The pool never shrinks. A later call that adds sessions can move the vector's storage, so an
// earlier span must not be used after it.
std::span<const std::unique_ptr<CodecSession>> CodecSessionPool::Take(unsigned count) {
  while (sessions_.size() < count) sessions_.push_back(std::make_unique<CodecSession>());
  return std::span<const std::unique_ptr<CodecSession>>(sessions_).first(count);
}

void RunFramePipeline(std::span<const std::unique_ptr<CodecSession>> sessions, size_t frames, size_t slots,
                      const FrameWork& work, const FrameEmit& emit) {
  if (sessions.empty() || slots < sessions.size()) throw std::invalid_argument("RunFramePipeline: too few slots");
  if (slots == 1) {
    for (size_t frame = 0; frame < frames; ++frame) {
      work(*sessions.front(), frame, frame % slots);
      emit(frame, frame % slots);
    }
    return;
  }
  Pipeline pipeline(frames, slots);
  std::vector<std::thread> workers;
  std::exception_ptr error;
  try {
    for (const auto& session : sessions) {
      workers.emplace_back([&pipeline, &work, &session] { pipeline.Work(*session, work); });
    }
    pipeline.Emit(emit);
  } catch (...) {
    // A thread that fails to start lands here as well. The exception is held back because
    // destroying a joinable thread would terminate the process.
    error = std::current_exception();
  }
  pipeline.Stop();
  for (std::thread& worker : workers) worker.join();
  if (error) std::rethrow_exception(error);
}

std::vector<std::unique_ptr<CodecSession>> MakeCodecSessions(unsigned count) {
  std::vector<std::unique_ptr<CodecSession>> sessions;
  for (unsigned i = 0; i < count; ++i) sessions.push_back(std::make_unique<CodecSession>());
  return sessions;
}
