// Decoding zyuv frames through the driver, on several workers, handed on in
// frame order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/pipeline/frame_pipeline.h"
#include "cli/progress/progress_line.h"
#include "media/common/bitmap_info_header.h"
#include "media/image/bitmap.h"
#include "session/encoded_frame_source.h"

// Frames in memory, `count` of them going round `frames`.
class EncodedFrameList final : public EncodedFrameSource {
 public:
  EncodedFrameList(BitmapInfoHeader format, std::vector<std::vector<uint8_t>> frames, size_t count);
  const std::string& Name() const override { return name_; }
  const BitmapInfoHeader& Format() const override { return format_; }
  size_t FrameCount() const override { return count_; }
  bool ReadFrame(size_t index, std::vector<uint8_t>& bytes) const override;
  std::string Where(size_t index) const override { return "frame " + std::to_string(index); }

 private:
  std::string name_ = "memory";
  BitmapInfoHeader format_;
  std::vector<std::vector<uint8_t>> frames_;
  size_t count_;
};

struct DecodeSlot {
  std::vector<uint8_t> bytes;  // the frame's chunk
  Bitmap decoded;              // the driver's 16-bit 5-5-5 picture (Driver16)
  Bitmap widened;              // the same at 24 bits (Widened24)
  std::vector<uint8_t> file;   // for the caller's work: a picture file's bytes
};

// The picture a frame is decoded into: the driver's 16-bit one in
// slot.decoded, or the same widened to 24 bits in slot.widened (the
// session widens each band of rows as the driver decodes it).
enum class DecodedPicture { Driver16, Widened24 };

// `finish` runs on the worker right after a frame is decoded (widening,
// making a picture file); `onFrame` runs on the calling thread, in order.
using DecodedFrameWork = std::function<void(size_t frame, DecodeSlot& slot)>;

struct DecodeRun {
  size_t frames = 0;
  double seconds = 0;
};

// Frames first to first + count - 1. A dropped frame with no picture before
// it is black. Throws ToolError for a format the driver refuses, and
// DamagedFrame, after the frames before it, for a frame it cannot decode.
DecodeRun DecodeFrames(const EncodedFrameSource& input, unsigned threads, size_t first, size_t count,
                       DecodedPicture picture, const DecodedFrameWork& finish, const DecodedFrameWork& onFrame,
                       ProgressLine& progress);
// The same on the sessions of `pool`, which outlive the run.
DecodeRun DecodeFrames(const EncodedFrameSource& input, unsigned threads, size_t first, size_t count,
                       DecodedPicture picture, const DecodedFrameWork& finish, const DecodedFrameWork& onFrame,
                       ProgressLine& progress, CodecSessionPool& pool);
