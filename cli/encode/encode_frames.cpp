/*
 * Turns the pictures of a FrameSource into driver-compressed frames and, on request, into an AVI
 * file. EncodeFrames takes the stream format from the first picture's shape, announces it through
 * onFormat, then has the workers read and compress into reusable slots while finished frames go to
 * onFrame. EncodeToAvi supplies these two callbacks: the first creates the writer, the second adds
 * each frame, with the input's other streams in between. Damage in the input surfaces as an
 * exception after the file has been finished, so the frames that could be encoded are kept.
 */
#include "cli/encode/encode_frames.h"
#include "media/common/counted.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "cli/damage/long_frames.h"
#include "cli/pipeline/frame_pipeline.h"
#include "media/avi/avi_writer.h"
#include "media/avi/riff_ids.h"
#include "media/common/tool_error.h"
#include "session/other_streams.h"

namespace {

constexpr uint64_t kBytesPerStagedPixel = 3;

// One picture on its way through the pipeline. Slots outlive a frame, so their buffers can be used
// again for the next one.
struct EncodeSlot {
  Bitmap picture;
  std::vector<uint8_t> frame;
  CodedFrameInfo info;
};

}  // namespace

EncodeRun EncodeFrames(const FrameSource& source, unsigned threads, const StreamFormatReady& onFormat,
                       const EncodedFrameReady& onFrame, ProgressLine& progress) {
  // This pool lives for the one call; callers with several runs pass their own to keep the drivers
  // loaded.
  CodecSessionPool pool;
  return EncodeFrames(source, threads, onFormat, onFrame, progress, pool);
}

EncodeRun EncodeFrames(const FrameSource& source, unsigned threads, const StreamFormatReady& onFormat,
                       const EncodedFrameReady& onFrame, ProgressLine& progress, CodecSessionPool& pool) {
  const size_t count = source.Count();
  // The first picture's header fixes the size of every frame and, through
  // the driver, the stream's format, before any picture is made.
  const PictureShape first = source.FirstShape();
  const uint16_t width = first.width;
  const uint16_t height = first.height;
  // A worker's driver stages 3 bytes a pixel; a slot holds the picture and
  // its frame, which is smaller.
  const uint64_t pictureBytes = DibRowBytes(width, first.bitCount) * height;
  // For 640x480 at 24 bits a row takes 1920 bytes and a picture 921600, so the shape is worked out
  // from 921600 bytes per worker and 1843200 per slot.
  const PipelineShape shape =
      ShapeFor(threads, count, kBytesPerStagedPixel * uint64_t{width} * height, 2 * pictureBytes);
  const auto sessions = pool.Take(shape.workers);
  EncodeRun run;
  // The first session answers for all workers, since the stream has a single format.
  run.format = DriverFormatFor(*sessions[0], first, source.FileOf(0));
  std::vector<EncodeSlot> slots(shape.slots);
  // Must precede the pipeline: EncodeToAvi creates its writer in this call, and onFrame
  // dereferences it.
  onFormat(run.format);

  const auto start = std::chrono::steady_clock::now();
  RunFramePipeline(
      sessions, count, slots.size(),
      [&](CodecSession& session, size_t frame, size_t slotIndex) {
        EncodeSlot& slot = slots[slotIndex];
        source.Read(frame, slot.picture);
        // The stream's header states one size for all frames, so a source that lets another size
        // through is stopped here.
        if (slot.picture.width != width || slot.picture.height != height) {
          throw ToolError(source.FileOf(frame), OtherSizeReason(slot.picture.width, slot.picture.height, first));
        }
        try {
          slot.info = session.Compress(slot.picture, slot.frame, static_cast<uint32_t>(frame));
        } catch (const FormatError& error) {
          // The driver's error knows neither file nor frame, so both are added here. Errors from
          // source.Read lie outside the try and keep their own text.
          throw ToolError(source.FileOf(frame), "frame " + std::to_string(frame) + ": " + error.what());
        }
      },
      [&](size_t frame, size_t slotIndex) {
        const EncodeSlot& slot = slots[slotIndex];
        // This callback updates run and the writer without a lock, so it relies on frames being
        // handed over one at a time and in order.
        onFrame(frame, slot.frame, slot.info);
        ++run.frames;
        run.frameBytes += slot.frame.size();
        progress.Update(frame + 1);
      });
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  progress.Done();
  return run;
}

EncodeRun EncodeToAvi(const FrameSource& source, const std::string& output, FrameRate rate, unsigned threads,
                      ProgressLine& progress) {
  CodecSessionPool pool;
  return EncodeToAvi(source, output, rate, threads, progress, pool);
}

EncodeRun EncodeToAvi(const FrameSource& source, const std::string& output, FrameRate rate, unsigned threads,
                      ProgressLine& progress, CodecSessionPool& pool) {
  // Empty until onFormat runs, because the writer needs the format the driver proposes.
  std::optional<AviWriter> writer;
  size_t written = 0;
  // The sound and other streams of an AVI input go with its frames.
  std::optional<OtherStreams> others;
  if (source.Avi() != nullptr) others.emplace(*source.Avi());
  const auto onFormat = [&](const BitmapInfoHeader& format) {
    AviWriterSettings settings;
    // The other streams are declared when the writer is created, before any of their chunks can be
    // written.
    if (others) settings.otherStreams = others->Streams();
    settings.format.header = format;
    settings.fccHandler = format.biCompression;
    settings.rate = rate.rate;
    settings.scale = rate.scale;
    writer.emplace(output, settings);
  };
  const auto onFrame = [&](size_t frame, std::span<const uint8_t> bytes, const CodedFrameInfo& info) {
    // Chunks that precede this frame in the input go first, which keeps the interleaving.
    if (others) others->WriteBefore(frame, *writer);
    writer->WriteFrame(bytes, StreamChunkId(0, info.chunkCode[0], info.chunkCode[1]), info.keyframe);
    ++written;
  };
  EncodeRun run;
  try {
    run = EncodeFrames(source, threads, onFormat, onFrame, progress, pool);
  } catch (const DamagedFrame& damage) {
    // With nothing written there is no partial result to keep, so the damage error passes on
    // unchanged.
    if (!writer || written == 0) throw;
    // Completes the file with the frames before the damage; the error is still thrown, so the run
    // counts as failed.
    writer->Finish();
    throw ToolError(damage.file, damage.reason + "; the " + Counted(written, "frame") + " before it " +
                                     (written == 1 ? "is" : "are") + " in " + output);
  }
  // Adds what follows the last frame, and has to come before Finish closes the file.
  if (others) others->WriteRest(*writer);
  writer->Finish();
  // Asked only once the file is complete: damage the reader could work around fails the run but
  // leaves the output in place.
  const std::string damage = source.DamageSummary();
  if (!damage.empty()) {
    throw ToolError(source.FileOf(0), damage + "; " + Counted(run.frames, "frame") + " written to " + output);
  }
  const LongFrames longFrames = source.Avi() ? FindLongFrames(source.Avi()->Contents()) : LongFrames{};
  if (longFrames.count > 0) {
    throw ToolError(source.FileOf(0), DescribeLongFrames(longFrames) + "; the " + Counted(run.frames, "frame") +
                                          ", encoded as the header says, " + (run.frames == 1 ? "is" : "are") + " in " +
                                          output);
  }
  return run;
}
