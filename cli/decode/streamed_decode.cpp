#include "cli/decode/streamed_decode.h"

#include <algorithm>
#include <optional>

#include "media/common/tool_error.h"

namespace {

// The frames one batch holds, per worker; with the batch's own bytes bound.
constexpr size_t kFramesPerWorker = 8;
constexpr uint64_t kBatchMemory = uint64_t{64} << 20;

// Frames first .. first + count - 1 of the stream, read into memory.
class FrameBatch final : public EncodedFrameSource {
 public:
  FrameBatch(const StreamedAvi& avi, const std::vector<std::vector<uint8_t>>& frames, const std::vector<bool>& shown,
             size_t first, size_t count)
      : avi_(avi), frames_(frames), shown_(shown), first_(first), count_(count) {}
  const std::string& Name() const override { return avi_.Name(); }
  const BitmapInfoHeader& Format() const override { return avi_.Headers().videoFormat.header; }
  size_t FrameCount() const override { return first_ + count_; }
  bool ReadFrame(size_t index, std::vector<uint8_t>& bytes) const override {
    if (!shown_[index - first_]) return false;
    bytes = frames_[index - first_];
    return true;
  }
  std::string Where(size_t index) const override { return "frame " + std::to_string(index); }

 private:
  const StreamedAvi& avi_;
  const std::vector<std::vector<uint8_t>>& frames_;
  const std::vector<bool>& shown_;
  size_t first_;
  size_t count_;
};

}  // namespace

size_t DecodeStreamedFrames(StreamedAvi& avi, unsigned threads, const DecodedFrameWork& finish,
                            const DecodedFrameWork& onFrame, ProgressLine& progress, CodecSessionPool& pool) {
  const BitmapInfoHeader& format = avi.Headers().videoFormat.header;
  const uint64_t frameBytes = std::max<uint64_t>(format.biSizeImage, 1);
  const size_t batchFrames =
      std::clamp<size_t>(static_cast<size_t>(kBatchMemory / frameBytes), 1, kFramesPerWorker * std::max(threads, 1u));
  std::vector<std::vector<uint8_t>> frames(batchFrames);
  // Whether each frame of the batch has a picture to show: its own, or for
  // a dropped frame the last one before it (the previous batch's too).
  std::vector<bool> shown(batchFrames, false);
  std::vector<uint8_t> last;
  bool seen = false;
  size_t done = 0;
  std::optional<DamagedFrame> damage;
  const DecodedFrameWork handOn = [&](size_t frame, DecodeSlot& slot) {
    onFrame(frame, slot);
    progress.Update(++done);
  };
  for (;;) {
    size_t count = 0;
    try {
      while (count < batchFrames && avi.NextFrame(frames[count])) {
        if (!frames[count].empty()) {
          last = frames[count];
          seen = true;
        } else if (seen) {
          frames[count] = last;
        }
        shown[count] = seen;
        ++count;
      }
    } catch (const DamagedFrame& error) {
      damage = error;
    }
    if (count > 0) {
      const FrameBatch batch(avi, frames, shown, done, count);
      ProgressLine perBatch;  // the run's own line counts across batches
      DecodeFrames(batch, threads, done, count, DecodedPicture::Widened24, finish, handOn, perBatch, pool);
    }
    if (damage) throw *damage;
    if (count < batchFrames) break;
  }
  progress.Done();
  return done;
}
