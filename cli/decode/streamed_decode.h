// Decoding the frames of an AVI file read from a pipe, as they arrive: a
// batch of frames is read, decoded on the workers and handed on in order,
// then the next, so that output flows while the input still comes.
#pragma once

#include <cstddef>

#include "cli/decode/decode_frames.h"
#include "cli/decode/streamed_avi.h"

// Each frame decoded to 24 bits (slot.widened); `finish` and `onFrame` as
// DecodeFrames takes them, on the sessions of `pool` for every batch; a dropped frame shows
// the picture before it, across batches too. Returns the frames handed on.
// Throws DamagedFrame (after the frames before it) and ToolError as
// DecodeFrames does.
size_t DecodeStreamedFrames(StreamedAvi& avi, unsigned threads, const DecodedFrameWork& finish,
                            const DecodedFrameWork& onFrame, ProgressLine& progress, CodecSessionPool& pool);
