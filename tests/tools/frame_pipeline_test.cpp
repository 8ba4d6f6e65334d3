// Work on many workers, handed on in order, and stopped at the first error.
#include "cli/frame_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Besides: a session (one copy of the driver) is worked by one thread at a
// time, and a slot belongs to one frame from its work until its emit returns.
TEST(FramePipeline, EveryFrameIsWorkedOnceAndHandedOnInOrder) {
  for (unsigned workers : {1u, 2u, 5u}) {
    const auto sessions = MakeCodecSessions(workers);
    const size_t slots = SlotsFor(workers, 1);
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
          const auto owner = std::find_if(sessions.begin(), sessions.end(),
                                          [&](const auto& s) { return s.get() == &session; });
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
