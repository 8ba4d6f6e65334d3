/*
 * Decodes a run of frames on pooled codec sessions. A worker reads a frame's bytes into a slot,
 * decodes them to a 16-bit or 24-bit picture and calls `finish`; the pipeline's second callback
 * then passes the slot to `onFrame` and counts it. The format is opened on the first session
 * before the pipeline starts, so a refusal surfaces before a frame is read.
 */
#include "cli/decode/decode_frames.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "cli/pipeline/frame_pipeline.h"
#include "media/common/tool_error.h"

namespace {

constexpr uint64_t kBytesPerDecodeBufferPixel = 2;

}  // namespace

EncodedFrameList::EncodedFrameList(BitmapInfoHeader format, std::vector<std::vector<uint8_t>> frames, size_t count)
    : format_(format), frames_(std::move(frames)), count_(count) {
  // ReadFrame takes the index modulo the list's size, so an empty list would divide by zero. The
  // test reads the member because the parameter has been moved from.
  if (frames_.empty()) throw std::invalid_argument("EncodedFrameList: no frames");
}

bool EncodedFrameList::ReadFrame(size_t index, std::vector<uint8_t>& bytes) const {
  // With three frames, index 7 gives frame 1.
  bytes = frames_[index % frames_.size()];
  return true;
}

DecodeRun DecodeFrames(const EncodedFrameSource& input, unsigned threads, size_t first, size_t count,
                       DecodedPicture picture, const DecodedFrameWork& finish, const DecodedFrameWork& onFrame,
                       ProgressLine& progress) {
  CodecSessionPool pool;
  return DecodeFrames(input, threads, first, count, picture, finish, onFrame, progress, pool);
}

DecodeRun DecodeFrames(const EncodedFrameSource& input, unsigned threads, size_t first, size_t count,
                       DecodedPicture picture, const DecodedFrameWork& finish, const DecodedFrameWork& onFrame,
                       ProgressLine& progress, CodecSessionPool& pool) {
  const BitmapInfoHeader& format = input.Format();
  // Widened to 64 bits before multiplying: 65536 by 65536 would wrap to 0 in 32 bits.
  const uint64_t pixels = uint64_t{static_cast<uint32_t>(format.biWidth)} * static_cast<uint32_t>(format.biHeight);
  // A worker's driver holds a 16-bit picture's worth of buffer; a slot the
  // frame, its 16-bit picture and a 24-bit one (or a picture file).
  const PipelineShape shape = ShapeFor(threads, count, kBytesPerDecodeBufferPixel * pixels, 7 * pixels);
  const auto sessions = pool.Take(shape.workers);
  try {
    sessions[0]->BeginDecompression(format);
  } catch (const FormatError& error) {
    throw ToolError(input.Name(), error.what());
  }
  std::vector<DecodeSlot> slots(shape.slots);
  DecodeRun run;
  const auto start = std::chrono::steady_clock::now();
  RunFramePipeline(
      sessions, count, slots.size(),
      [&](CodecSession& session, size_t index, size_t slotIndex) {
        DecodeSlot& slot = slots[slotIndex];
        // `index` counts from 0 within the run: with `first` 8, index 2 is frame 10.
        const size_t frame = first + index;
        const bool widened = picture == DecodedPicture::Widened24;
        if (!input.ReadFrame(frame, slot.bytes)) {
          // Black, in the slot's own storage once it has the shape.
          const auto width = static_cast<uint16_t>(format.biWidth);
          const auto height = static_cast<uint16_t>(format.biHeight);
          const uint16_t bitCount = widened ? 24 : 16;
          Bitmap& black = widened ? slot.widened : slot.decoded;
          if (black.width != width || black.height != height || black.bitCount != bitCount) {
            black = MakeBitmap(width, height, bitCount);
          } else {
            // A reused slot still holds an earlier frame's pixels.
            std::fill(black.pixels.begin(), black.pixels.end(), uint8_t{0});
          }
        } else {
          try {
            if (widened) {
              session.DecompressWidened(format, slot.bytes, slot.widened);
            } else {
              session.Decompress(format, slot.bytes, slot.decoded);
            }
          } catch (const FormatError& error) {
            throw DamagedFrame(input.Name(), input.Where(frame) + ": " + error.what());
          }
        }
        // Black frames get here too, so `finish` sees each frame that did not throw.
        finish(frame, slot);
      },
      [&](size_t index, size_t slotIndex) {
        onFrame(first + index, slots[slotIndex]);
        ++run.frames;
        progress.Update(index + 1);
      });
  // Includes the time spent in `finish` and `onFrame`, but not taking the sessions or opening the
  // format.
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  progress.Done();
  return run;
}
