// Work on many workers, handed on in order, and stopped at the first error.
#include "cli/pipeline/frame_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Workers and slots: in turn on the calling thread, one worker beside the
// writer, and several.
struct Shape {
  unsigned workers;
  size_t slots;
};
constexpr Shape kShapes[] = {{1, 1}, {1, 2}, {2, 3}, {5, 10}};

// Besides: a session (one copy of the driver) is worked by one thread at a
// time, and a slot belongs to one frame from its work until its emit returns.
TEST(FramePipeline, EveryFrameIsWorkedOnceAndHandedOnInOrder) {
  for (const auto [workers, slots] : kShapes) {
    const auto sessions = MakeCodecSessions(workers);
    constexpr size_t kFrames = 100;
    constexpr long kFree = -1;
    std::vector<size_t> slotOfFrame(kFrames);
    std::vector<std::atomic<int>> worked(kFrames);
    std::vector<std::atomic<int>> sessionBusy(sessions.size());
    std::vector<std::atomic<long>> slotHolder(slots);
    for (auto& holder : slotHolder) holder = kFree;
    std::vector<size_t> emitted;
    RunFramePipeline(
        sessions, kFrames, slots,
        [&](CodecSession& session, size_t frame, size_t slot) {
          ++worked[frame];
          slotOfFrame[frame] = slot;
          const auto owner =
              std::find_if(sessions.begin(), sessions.end(), [&](const auto& s) { return s.get() == &session; });
          ASSERT_NE(owner, sessions.end()) << "frame " << frame;
          ASSERT_LT(slot, slots) << "frame " << frame;
          std::atomic<int>& busy = sessionBusy[static_cast<size_t>(owner - sessions.begin())];
          EXPECT_EQ(busy.exchange(1), 0) << workers << " workers: a session worked twice at once, frame " << frame;
          EXPECT_EQ(slotHolder[slot].exchange(static_cast<long>(frame)), kFree)
              << workers << " workers: slot " << slot << " taken by frame " << frame << " before its emit";
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          busy = 0;
        },
        [&](size_t frame, size_t slot) {
          EXPECT_EQ(slot, slotOfFrame[frame]) << workers << " workers, frame " << frame;
          EXPECT_EQ(slotHolder[slot].load(), static_cast<long>(frame)) << workers << " workers, frame " << frame;
          emitted.push_back(frame);
          slotHolder[slot] = kFree;
        });
    ASSERT_EQ(emitted.size(), kFrames) << workers << " workers";
    for (size_t i = 0; i < kFrames; ++i) {
      EXPECT_EQ(emitted[i], i) << workers << " workers";
      EXPECT_EQ(worked[i], 1) << workers << " workers, frame " << i;
    }
  }
}

TEST(FramePipeline, TheFirstErrorInFrameOrderStopsTheRunAfterTheFramesBeforeIt) {
  for (const auto [workers, slots] : kShapes) {
    const auto sessions = MakeCodecSessions(workers);
    for (const bool inEmit : {false, true}) {
      std::vector<size_t> emitted;
      const auto fail = [](size_t frame) {
        // Frame 31 fails, and frame 37 too, later in the order.
        if (frame == 31 || frame == 37) throw std::runtime_error("frame " + std::to_string(frame));
      };
      try {
        RunFramePipeline(
            sessions, 200, slots,
            [&](CodecSession&, size_t frame, size_t) {
              if (!inEmit) fail(frame);
            },
            [&](size_t frame, size_t) {
              if (inEmit) fail(frame);
              emitted.push_back(frame);
            });
        ADD_FAILURE() << "no error";
      } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "frame 31") << workers << " workers";
      }
      EXPECT_EQ(emitted.size(), 31u) << workers << " workers, error in " << (inEmit ? "emit" : "work");
    }
  }
}

// The memory the workers and slots take stays within the budget for any
// thread count; small frames get every thread asked for and two slots each.
TEST(FramePipeline, ShapesKeepTheFramesInFlightWithinTheMemoryBudget) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  const struct {
    unsigned threads;
    size_t frames;
    uint64_t workerBytes, slotBytes;
    Shape expected;
  } cases[] = {
      {15, 1, 4 * kMiB, 14 * kMiB, {1, 1}},  // one picture: in turn
      {15, 0, 4 * kMiB, 14 * kMiB, {1, 1}},
      {1, 240, 4 * kMiB, 14 * kMiB, {1, 2}},    // the writer beside one worker
      {4, 240, 4 * kMiB, 14 * kMiB, {4, 5}},    // 1080p: four workers, one slot spare
      {15, 240, 4 * kMiB, 14 * kMiB, {4, 5}},   // the same budget with more threads
      {15, 240, kMiB / 2, 2 * kMiB, {15, 30}},  // 640x480: every thread, two slots each
      {15, 3, kMiB / 2, 2 * kMiB, {3, 6}},      // no more workers than frames
      {15, 240, 16 * kMiB, 40 * kMiB, {1, 2}},  // one worker, and one frame besides it
      {15, 240, 16 * kMiB, 56 * kMiB, {1, 1}},  // 8192x1000: two frames pass the budget, so one at a time
      {15, 240, 0, 0, {15, 30}},
  };
  for (const auto& c : cases) {
    const PipelineShape shape = ShapeFor(c.threads, c.frames, c.workerBytes, c.slotBytes);
    const std::string name = std::to_string(c.threads) + " threads, " + std::to_string(c.frames) + " frames, " +
                             std::to_string(c.slotBytes) + " bytes a slot";
    EXPECT_EQ(shape.workers, c.expected.workers) << name;
    EXPECT_EQ(shape.slots, c.expected.slots) << name;
    if (shape.slots > 2) {
      EXPECT_LE(shape.workers * c.workerBytes + shape.slots * c.slotBytes, kPipelineMemory) << name;
    }
  }
}

}  // namespace
