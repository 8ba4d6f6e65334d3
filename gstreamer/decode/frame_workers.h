// The decoder's frames in flight: decoded on worker threads, each with its
// own driver session, and handed back in the order they came. The
// streaming thread fills a slot (the frame's input and its output buffer,
// both mapped), submits it, and the oldest is taken back once it is done,
// by the streaming thread or by the one that pushes frames downstream
// (whoever holds the decoder's stream lock). With one session and one slot
// there is no thread: Submit decodes at once.
#pragma once

#include <gst/video/gstvideodecoder.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/common/bitmap_info_header.h"
#include "session/frame_codec.h"

struct FrameJob {
  GstVideoCodecFrame* frame = nullptr;
  guint64 number = 0;  // the frame's number, for messages
  BitmapInfoHeader format;
  GstMapInfo input{};
  GstVideoFrame output{};
  std::string error;  // why the driver refused the frame; empty when decoded
};

class FrameWorkers {
 public:
  // One thread for each of the first `workers` sessions, `slots` (at least
  // `workers`) frames in flight. Throws std::invalid_argument otherwise.
  FrameWorkers(const std::vector<std::unique_ptr<CodecSession>>& sessions, unsigned workers, size_t slots);
  // Waits for the frames in flight; the caller takes them back first.
  ~FrameWorkers();
  FrameWorkers(const FrameWorkers&) = delete;
  FrameWorkers& operator=(const FrameWorkers&) = delete;

  unsigned Workers() const { return static_cast<unsigned>(sessions_.size()); }
  size_t Slots() const { return jobs_.size(); }
  size_t InFlight() const { return submitted_ - taken_; }
  // Whether frames are decoded on threads of their own (else in Submit).
  bool Threaded() const { return !threads_.empty(); }

  // The slot of the next frame, while InFlight() < Slots(); Submit starts
  // its decode.
  FrameJob& Next() { return jobs_[submitted_ % jobs_.size()]; }
  void Submit();
  // Whether the oldest frame in flight is decoded; Oldest waits for it.
  bool OldestDone();
  FrameJob& Oldest();
  // Frees the oldest slot, once its frame is taken back.
  void Pop();
  // Waits until the oldest frame in flight is decoded and no frame is on its
  // way in: true, or false once Interrupt is called (from then on at once).
  bool WaitForOldest();
  // Whether the streaming thread is bringing a frame in. While it is, the
  // one that waits in WaitForOldest lets it push: a push holds the stream
  // lock for a whole write downstream, and pushes in a row would keep the
  // streaming thread from handing the workers new frames.
  void SetArriving(bool arriving);
  void Interrupt();

 private:
  void Work(CodecSession& session);

  std::vector<CodecSession*> sessions_;
  std::vector<FrameJob> jobs_;
  std::vector<char> done_;  // per slot
  // Counted from the start: frames submitted, begun by a worker, taken back.
  size_t submitted_ = 0;
  size_t begun_ = 0;
  size_t taken_ = 0;
  bool stop_ = false;
  bool interrupted_ = false;
  bool arriving_ = false;
  std::mutex mutex_;
  std::condition_variable submittedOne_;  // workers wait here
  std::condition_variable doneOne_;       // those that take frames back wait here
  std::vector<std::thread> threads_;
};

// Decodes the job's input with `session` straight into its output buffer.
void DecodeJob(CodecSession& session, FrameJob& job);
