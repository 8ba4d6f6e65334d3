/*
 * Keeps decode jobs in a ring of slots, picked by running counts modulo the slot number, so frames
 * are taken back in submission order whichever worker finishes first. The caller fills the slot
 * from Next, calls Submit, and later pairs Oldest with Pop. The mutex guards the hand-over through
 * the counts and done flags, while decoding itself runs outside it.
 */
#include "gstreamer/decode/frame_workers.h"

#include <span>
#include <stdexcept>

#include "gstreamer/decode/picture_rows.h"
#include "media/common/tool_error.h"

void DecodeJob(CodecSession& session, FrameJob& job) {
  try {
    // Success clears the error, as the slot may still hold text from an earlier frame.
    session.DecompressRows(job.format, std::span<const uint8_t>(job.input.data, job.input.size), RowsOf(job.output));
    job.error.clear();
  } catch (const FormatError& error) {
    job.error = error.what();
  }
}

FrameWorkers::FrameWorkers(const std::vector<std::unique_ptr<CodecSession>>& sessions, unsigned workers, size_t slots)
    : jobs_(slots), done_(slots, 0) {
  if (workers == 0 || workers > sessions.size() || slots < workers) {
    throw std::invalid_argument("FrameWorkers: a session and a slot for every worker");
  }
  for (unsigned i = 0; i < workers; ++i) sessions_.push_back(sessions[i].get());
  // One worker with two or more slots still gets a thread.
  if (workers == 1 && slots == 1) return;
  for (CodecSession* session : sessions_) threads_.emplace_back([this, session] { Work(*session); });
}

FrameWorkers::~FrameWorkers() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  submittedOne_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void FrameWorkers::Submit() {
  // With 4 slots, the sixth frame (count 5) lands in slot 1.
  const size_t slot = submitted_ % jobs_.size();
  if (threads_.empty()) {
    DecodeJob(*sessions_.front(), jobs_[slot]);
    done_[slot] = 1;
    ++submitted_;
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Raising the count under the lock publishes the filled slot to the workers.
    ++submitted_;
  }
  submittedOne_.notify_one();
}

bool FrameWorkers::OldestDone() {
  std::lock_guard lock(mutex_);
  return InFlight() > 0 && done_[taken_ % jobs_.size()] != 0;
}

FrameJob& FrameWorkers::Oldest() {
  const size_t slot = taken_ % jobs_.size();
  std::unique_lock lock(mutex_);
  doneOne_.wait(lock, [&] { return done_[slot] != 0; });
  return jobs_[slot];
}

void FrameWorkers::Pop() {
  std::lock_guard lock(mutex_);
  // Otherwise the next frame in this slot would look decoded before a worker touched it.
  done_[taken_ % jobs_.size()] = 0;
  ++taken_;
}

bool FrameWorkers::WaitForOldest() {
  std::unique_lock lock(mutex_);
  // An interrupt wins even when a decoded frame is ready.
  doneOne_.wait(lock,
                [&] { return interrupted_ || (!arriving_ && InFlight() > 0 && done_[taken_ % jobs_.size()] != 0); });
  return !interrupted_;
}

void FrameWorkers::SetArriving(bool arriving) {
  {
    std::lock_guard lock(mutex_);
    arriving_ = arriving;
  }
  if (!arriving) doneOne_.notify_all();
}

void FrameWorkers::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
  }
  doneOne_.notify_all();
}

void FrameWorkers::Work(CodecSession& session) {
  for (;;) {
    size_t slot = 0;
    {
      std::unique_lock lock(mutex_);
      // Drains what was submitted before it stops, so that no slot is left
      // half decoded under its mapped buffers.
      submittedOne_.wait(lock, [&] { return stop_ || begun_ < submitted_; });
      // Reached with equal counts only when stopping.
      if (begun_ == submitted_) return;
      // Advancing the count under the lock makes the slot this worker's alone.
      slot = begun_++ % jobs_.size();
    }
    DecodeJob(session, jobs_[slot]);
    {
      std::lock_guard lock(mutex_);
      done_[slot] = 1;
    }
    doneOne_.notify_all();
  }
}
