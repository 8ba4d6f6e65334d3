// encode from a Y4M stream, read from a file or standard input as it comes:
// frames are taken in batches, each batch encoded by every worker, so that
// a stream of any length needs only a batch's memory.
#pragma once

#include <istream>
#include <optional>
#include <string>

#include "cli/encode/encode_frames.h"

// Whether `input` names a Y4M stream: "-" (standard input), a .y4m name, or
// a file that begins "YUV4MPEG2".
bool IsY4mInput(const std::string& input);

// Every frame of the stream into a zyuv AVI file at `rate`, or the stream's
// own rate (25 when it states none), counting the frames on `progress`.
// Throws ToolError; a stream cut short throws it after the frames before
// the damage are written. Every batch of frames runs on the sessions of `pool`.
EncodeRun EncodeY4mToAvi(std::istream& in, const std::string& name, const std::string& output,
                         std::optional<FrameRate> rate, unsigned threads, ProgressLine& progress,
                         CodecSessionPool& pool);
