// The one walk of the frames' chunks: what lies at a position of a 'movi'
// list, decided from the bytes there alone, a step at a time. The reader
// (the whole file, at random) and the demuxer of pushed data (the bytes as
// they arrive) both walk 'movi' with it, so that both take the same chunks
// and see the same damage; they differ only in what they know of the
// list's end (the reader checks each chunk against it; pushed data has no
// end yet, and enters the lists and OpenDML parts it meets instead of
// trusting their sizes).
#pragma once

#include <cstdint>
#include <span>
#include <string>

enum class MoviStepKind {
  More,       // pushed data: the bytes there do not yet hold the chunk header
  Chunk,      // a chunk of stream `stream` (a frame, sound, a palette change)
  Index,      // an 'idx1' (a 'movi' size that runs on over its index)
  EnterList,  // a 'rec ' list (pushed data: any 'movi' too): its chunks follow
  NextPart,   // a RIFF part: `listType` is its form
  Skip,       // anything else: JUNK, standard indexes, other lists
  Damage,     // nothing can be walked here, for `reason`
  End,        // the end of the list
};

struct MoviStep {
  MoviStepKind kind = MoviStepKind::End;
  uint64_t position = 0;  // of the chunk header
  uint32_t id = 0;
  uint32_t size = 0;
  uint32_t listType = 0;   // of a list or part
  int stream = -1;         // of a Chunk: the stream its id names
  bool hasHeader = false;  // the chunk header was there (id and size are read)
  std::string reason;      // of Damage
  uint64_t DataStart() const { return position + 8; }
  // Where the walk goes on: past the chunk and its pad byte, or into a list.
  uint64_t Next() const;
};

// Where the walk stands: the end of the list it is in (UINT64_MAX for
// pushed data), whether that is the end of the file, and whether it is
// inside a 'rec ' list already.
struct MoviLevel {
  uint64_t end = UINT64_MAX;
  bool endIsFileEnd = false;
  bool pushed = false;
  bool insideRec = false;
};

// `head` holds the bytes at `position`: twelve, or as many as lie before
// the end of the list (pushed data: as many as have come).
MoviStep LookAtMoviChunk(uint64_t position, std::span<const uint8_t> head, const MoviLevel& level);

// "'00dc' chunk of 100 bytes runs past the end of the file (truncated)".
std::string ChunkCutReason(uint32_t id, uint32_t size, bool endIsFileEnd);
