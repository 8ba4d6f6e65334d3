/*
 * Decodes a range of an AVI file's frames in parallel and delivers them in file order. Workers
 * look up the chunk that supplies a frame's picture, read it into a slot and decompress it with
 * their own session; the slot then passes through finish on the worker and onFrame on the calling
 * thread. The returned time covers both callbacks as well as reading and decoding, but not the
 * setting up of sessions and slots.
 */
#include "cli/decode_frames.h"

#include <algorithm>
#include <chrono>

#include "cli/frame_pipeline.h"

DecodeRun DecodeFrames(const AviInput& input, unsigned threads, size_t first, size_t count,
                       const DecodedFrameWork& finish, const DecodedFrameWork& onFrame, ProgressLine& progress) {
  const BitmapInfoHeader& format = input.Format();
  // No more sessions than frames: 3 frames on 8 threads make 3. A count of 0 still makes one,
  // which the format check below needs. threads must be at least 1, or the clamp's bounds cross.
  const auto sessions = MakeCodecSessions(static_cast<unsigned>(std::clamp<size_t>(count, 1, threads)));
  try {
    sessions[0]->BeginDecompression(format);
  } catch (const FormatError& error) {
    throw ToolError(input.Path(), error.what());
  }
  std::vector<DecodeSlot> slots(SlotsFor(sessions.size()));
  DecodeRun run;
  const auto start = std::chrono::steady_clock::now();
  RunFramePipeline(
      sessions, count, slots.size(),
      [&](CodecSession& session, size_t index, size_t slotIndex) {
        DecodeSlot& slot = slots[slotIndex];
        const size_t frame = first + index;
        const AviFrameChunk* chunk = input.PictureOf(frame);
        if (chunk == nullptr) {
          // Dropped before any frame had data: black.
          slot.decoded = MakeBitmap(static_cast<uint16_t>(format.biWidth), static_cast<uint16_t>(format.biHeight), 16);
        } else {
          input.Read(*chunk, slot.bytes);
          try {
            session.Decompress(format, slot.bytes, slot.decoded);
          } catch (const FormatError& error) {
            throw DamagedFrame(input.Path(), "frame " + std::to_string(frame) + " at offset " +
                                                 std::to_string(chunk->offset) + ": " + error.what());
          }
        }
        finish(frame, slot);
      },
      [&](size_t index, size_t slotIndex) {
        onFrame(first + index, slots[slotIndex]);
        ++run.frames;
        // Counts within this run: with first = 10, frame 10 reports 1.
        progress.Update(index + 1);
      });
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}
