// Work on many workers, handed on in order, and stopped at the first error.
#include "cli/frame_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(FramePipeline, EveryFrameIsWorkedOnceAndHandedOnInOrder) {
  for (unsigned workers : {1u, 2u, 5u}) {
    const auto sessions = MakeCodecSessions(workers);
    const size_t slots = SlotsFor(workers, 1);
    constexpr size_t kFrames = 100;
    std::vector<size_t> slotOfFrame(kFrames);
    std::vector<std::atomic<int>> worked(kFrames);
    std::vector<size_t> emitted;
    std::mutex sessionsSeen;
    std::set<const CodecSession*> used;
    RunFramePipeline(
        sessions, kFrames, slots,
        [&](CodecSession& session, size_t frame, size_t slot) {
          ++worked[frame];
          slotOfFrame[frame] = slot;
          std::lock_guard lock(sessionsSeen);
          used.insert(&session);
        },
        [&](size_t frame, size_t slot) {
          EXPECT_EQ(slot, slotOfFrame[frame]) << workers << " workers, frame " << frame;
          emitted.push_back(frame);
        });
    ASSERT_EQ(emitted.size(), kFrames) << workers << " workers";
    for (size_t i = 0; i < kFrames; ++i) {
      EXPECT_EQ(emitted[i], i) << workers << " workers";
      EXPECT_EQ(worked[i], 1) << workers << " workers, frame " << i;
    }
    for (const CodecSession* session : used) {
      EXPECT_TRUE(std::any_of(sessions.begin(), sessions.end(), [&](const auto& s) { return s.get() == session; }));
    }
  }
}

TEST(FramePipeline, TheFirstErrorInFrameOrderStopsTheRunAfterTheFramesBeforeIt) {
  for (unsigned workers : {1u, 4u}) {
    const auto sessions = MakeCodecSessions(workers);
    for (const bool inEmit : {false, true}) {
      std::vector<size_t> emitted;
      const auto fail = [](size_t frame) {
        // Frame 31 fails, and frame 37 too, later in the order.
        if (frame == 31 || frame == 37) throw std::runtime_error("frame " + std::to_string(frame));
      };
      try {
        RunFramePipeline(
            sessions, 200, SlotsFor(workers, 1),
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

}  // namespace
