// Reading RIFF AVI files (AVI 1.0 and OpenDML): the headers, the first video
// stream's format, and where each of its frames lies. Frames are located, not
// loaded, so files of any size can be read. A damaged or truncated file is
// read as far as it is intact; `problems` says where and why reading stopped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "avi/avi_headers.h"
#include "avi/byte_source.h"

struct AviFrameChunk {
  uint64_t offset = 0;  // of the chunk's data, after its 8-byte header
  uint32_t size = 0;
  uint32_t chunkId = 0;  // "00dc", "00uv", ...
  bool keyframe = true;  // from the index; true when there is none
};

enum class AviIndexKind {
  None,          // frames found by walking 'movi' only
  Idx1FromMovi,  // 'idx1', offsets counted from the 'movi' list type
  Idx1Absolute,  // 'idx1', offsets counted from the start of the file
  OpenDml,       // 'indx' super index with 'ix##' standard indexes
};

struct AviProblem {
  uint64_t offset = 0;
  std::string reason;
};

struct AviContents {
  AviMainHeader mainHeader;
  std::vector<AviStreamHeader> streams;
  std::optional<unsigned> videoStream;  // the first 'vids' stream
  VideoStreamFormat videoFormat;
  uint32_t riffCount = 0;  // 1 for AVI 1.0, more when OpenDML 'AVIX' parts follow
  uint32_t openDmlTotalFrames = 0;  // from 'dmlh', 0 when absent
  AviIndexKind index = AviIndexKind::None;
  std::vector<AviFrameChunk> frames;  // the video stream's chunks in file order
  std::vector<AviProblem> problems;   // empty for an intact file
};

// Throws FormatError when the bytes do not begin as a RIFF AVI file at all;
// any later damage is reported in `problems`.
AviContents ReadAviContents(const ByteSource& source);

// The frame's bytes (they lie inside the source: the reader checked).
void ReadFrameBytes(const ByteSource& source, const AviFrameChunk& frame, std::vector<uint8_t>& bytes);

// "offset 1234: reason" for messages.
std::string DescribeProblem(const AviProblem& problem);
// The four characters of a chunk id, unprintable bytes as '?'.
std::string FourCCText(uint32_t fourcc);
