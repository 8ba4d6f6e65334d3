// The entries of an AVI file's indexes, read without trusting them: every
// count is bounded by the bytes really there, and the OpenDML standard
// indexes are checked by their header before they are read, each once, in
// no more bytes than the file holds.
#pragma once

#include <cstdint>
#include <vector>

#include "media/avi/avi_problem.h"
#include "media/avi/byte_source.h"

struct AviIndexEntry {
  uint64_t offset = 0;  // of the chunk's data; for 'idx1' the raw field until the base is known
  uint32_t size = 0;
  uint32_t chunkId = 0;
  unsigned stream = 0;
  bool keyframe = true;
  uint64_t entryPosition = 0;  // of the entry itself, for messages
  uint64_t number = 0;         // of the entry in its index, for messages
};

// A chunk of the file: where its header starts and how many data bytes of
// it are really there.
struct ChunkLocation {
  uint64_t position = 0;
  uint32_t size = 0;
};

// The chunk entries of an 'idx1' index (lists skipped), in index order.
std::vector<AviIndexEntry> ReadIdx1Entries(const ByteSource& source, ChunkLocation idx1);

// The entries of one stream's OpenDML indexes, absolute offsets, in index
// order. `budget` is the bytes of standard indexes left to read for the
// whole file; it shrinks by what this stream's indexes take.
std::vector<AviIndexEntry> ReadOpenDmlEntries(const ByteSource& source, ChunkLocation indx, unsigned stream,
                                              uint64_t& budget, std::vector<AviProblem>& problems);
