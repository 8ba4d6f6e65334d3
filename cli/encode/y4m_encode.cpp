#include "cli/encode/y4m_encode.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "media/avi/avi_writer.h"
#include "media/avi/riff_ids.h"
#include "media/common/counted.h"
#include "media/common/file_io.h"
#include "media/common/tool_error.h"
#include "media/video/y4m_frames.h"
#include "media/video/y4m_reader.h"

namespace {

constexpr FrameRate kUnstatedRate{25, 1};
// The frames one batch may hold, and its most frames per worker: frames
// too large for the budget go one at a time (and the pipeline then keeps to
// one worker as well).
constexpr uint64_t kBatchMemory = uint64_t{128} << 20;
constexpr size_t kMaxFramesPerWorker = 16;

size_t BatchFrames(const Y4mHeader& header, unsigned threads) {
  const uint64_t fitting = kBatchMemory / std::max<uint64_t>(Y4mPlaneBytes(header), 1);
  return static_cast<size_t>(std::clamp<uint64_t>(fitting, 1, kMaxFramesPerWorker * threads));
}

PictureShape ShapeOfStream(const Y4mHeader& header) {
  return {static_cast<uint16_t>(header.width), static_cast<uint16_t>(header.height), 24};
}

// The frames of one batch, read from the stream by the calling thread and
// turned into pictures by the workers.
class Batch final : public FrameSource {
 public:
  Batch(const std::vector<std::vector<uint8_t>>& planes, size_t count, const Y4mHeader& header, const std::string& name)
      : planes_(planes), count_(count), header_(header), name_(name) {}
  size_t Count() const override { return count_; }
  std::optional<FrameRate> Rate() const override { return std::nullopt; }
  void Read(size_t index, Bitmap& picture) const override { Y4mPlanesToRgb(planes_[index], header_, picture); }
  PictureShape FirstShape() const override { return ShapeOfStream(header_); }
  std::string FileOf(size_t) const override { return name_; }
  std::vector<std::string> Files() const override { return {name_}; }

 private:
  const std::vector<std::vector<uint8_t>>& planes_;
  size_t count_;
  const Y4mHeader& header_;
  const std::string& name_;
};

}  // namespace

bool IsY4mInput(const std::string& input) {
  if (input == "-" || HasExtension(input, ".y4m")) return true;
  // Only a file is looked into: reading a FIFO would take its bytes.
  const std::vector<uint8_t> magic = ReadFileStart(input, 9);
  return magic.size() == 9 && std::memcmp(magic.data(), "YUV4MPEG2", 9) == 0;
}

EncodeRun EncodeY4mToAvi(std::istream& in, const std::string& name, const std::string& output,
                         std::optional<FrameRate> rate, unsigned threads, ProgressLine& progress,
                         CodecSessionPool& pool) {
  Y4mReader reader(in, name);
  const Y4mHeader& header = reader.Header();
  {
    // Before a frame's planes are read: a size the driver cannot take is
    // refused from the header alone.
    CodecSession probe;
    DriverFormatFor(probe, ShapeOfStream(header), name);
  }
  if (!rate) rate = header.rate != 0 ? FrameRate{header.rate, header.scale} : kUnstatedRate;
  std::vector<std::vector<uint8_t>> batch(BatchFrames(header, threads));
  std::optional<AviWriter> writer;
  size_t written = 0;
  EncodeRun run;
  const auto onFormat = [&](const BitmapInfoHeader& format) {
    if (writer) return;
    AviWriterSettings settings;
    settings.format.header = format;
    settings.fccHandler = format.biCompression;
    settings.rate = rate->rate;
    settings.scale = rate->scale;
    writer.emplace(output, settings);
    run.format = format;
  };
  const auto onFrame = [&](size_t, std::span<const uint8_t> bytes, const CodedFrameInfo& info) {
    writer->WriteFrame(bytes, StreamChunkId(0, info.chunkCode[0], info.chunkCode[1]), info.keyframe);
    progress.Update(++written);
  };
  std::optional<DamagedFrame> damage;
  for (;;) {
    size_t count = 0;
    try {
      while (count < batch.size() && reader.NextPlanes(batch[count])) ++count;
    } catch (const DamagedFrame& error) {
      damage = error;
    }
    if (count == 0) break;
    const Batch source(batch, count, header, name);
    ProgressLine perBatch;  // the run's own line counts across batches
    const EncodeRun part = EncodeFrames(source, threads, onFormat, onFrame, perBatch, pool);
    run.frames += part.frames;
    run.frameBytes += part.frameBytes;
    run.seconds += part.seconds;
    if (damage || count < batch.size()) break;
  }
  progress.Done();
  if (!writer) {
    if (damage) throw *damage;
    throw ToolError(name, "Y4M stream holds no frames");
  }
  writer->Finish();
  if (damage) {
    throw ToolError(damage->file, damage->reason + "; the " + Counted(run.frames, "frame") + " before it " +
                                      (run.frames == 1 ? "is" : "are") + " in " + output);
  }
  return run;
}
