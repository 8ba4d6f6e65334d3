// Encoding a run of pictures through the driver, on several workers, into
// frames handed on in order: to an AVI file, or to whatever the caller does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "cli/encode/frame_sources.h"
#include "cli/pipeline/frame_pipeline.h"
#include "cli/progress/progress_line.h"
#include "session/frame_codec.h"
#include "session/frame_rate.h"

struct EncodeRun {
  BitmapInfoHeader format;  // of the stream, as the driver proposed it
  size_t frames = 0;
  uint64_t frameBytes = 0;
  double seconds = 0;  // from the first frame read to the last one handed on
};

using StreamFormatReady = std::function<void(const BitmapInfoHeader& format)>;
using EncodedFrameReady = std::function<void(size_t frame, std::span<const uint8_t> bytes, const CodedFrameInfo& info)>;

// Every picture of `source` (all of one size) through `threads` workers.
// `onFormat` runs once before the first frame. Throws ToolError; a frame an
// AVI input holds damaged throws DamagedFrame after the frames before it.
EncodeRun EncodeFrames(const FrameSource& source, unsigned threads, const StreamFormatReady& onFormat,
                       const EncodedFrameReady& onFrame, ProgressLine& progress);
// The same on the sessions of `pool`, which outlive the run.
EncodeRun EncodeFrames(const FrameSource& source, unsigned threads, const StreamFormatReady& onFormat,
                       const EncodedFrameReady& onFrame, ProgressLine& progress, CodecSessionPool& pool);

// The same into a zyuv AVI file. When the input holds damage, the frames
// read intact are written and ToolError then says what was lost.
EncodeRun EncodeToAvi(const FrameSource& source, const std::string& output, FrameRate rate, unsigned threads,
                      ProgressLine& progress);
EncodeRun EncodeToAvi(const FrameSource& source, const std::string& output, FrameRate rate, unsigned threads,
                      ProgressLine& progress, CodecSessionPool& pool);
