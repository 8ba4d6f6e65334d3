// The chunks of an AVI file before its frames ('hdrl' with its stream
// lists, 'odml', JUNK), walked chunk by chunk rather than by the sizes of the
// lists that hold them: a capture program that died leaves those sizes as
// they were when it began (0, or short), and a damaged size would otherwise
// hide every stream list after it. Each size is a claim checked against what
// follows it; a chunk whose own size does not fit is taken up to the next
// header chunk the walk finds.
//
// The one walk of the headers: the reader uses it on the file, the demuxer
// of pushed data on the bytes as they arrive (to know where the frames
// begin), and the typefinder on the first kilobytes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "media/avi/avi_problem.h"
#include "media/avi/byte_source.h"

struct HeaderChunk {
  uint32_t id = 0;        // 'avih', 'strh', 'strf', 'strn', 'strd', 'indx' or 'dmlh'
  uint64_t position = 0;  // of its chunk header
  // Its data bytes: its own size, or up to the next chunk where that is
  // damaged; for pushed data, as far as it has arrived.
  uint32_t size = 0;
  int stream = -1;  // the stream list it belongs to; -1 for 'avih' and 'dmlh'
};

struct HeaderWalk {
  std::vector<HeaderChunk> chunks;  // in file order
  unsigned streams = 0;             // stream lists found
  std::optional<uint64_t> movi;     // the 'LIST movi' header: where the frames begin
  // The bytes ended before the 'movi' list, where more may come.
  bool outOfBytes = false;
  std::vector<AviProblem> problems;
};

// Walks [start, end) of `source` from just after the RIFF header up to the
// 'movi' list. `moreMayCome` is for pushed data: `end` is what has arrived,
// and a chunk running past it waits for more (outOfBytes) instead of being
// damage.
HeaderWalk WalkHeader(const ByteSource& source, uint64_t start, uint64_t end, bool moreMayCome = false);
