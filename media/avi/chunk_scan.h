// Finding the next chunk header after damage inside 'movi': a known
// stream's number and chunk type, a size that fits the list, and a chunk
// after it that is plausible too (or the end of the list). The bytes of a
// frame rarely look like that by chance; two chunks in a row almost never.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "media/avi/byte_source.h"

class KnownChunkIds {
 public:
  // The usual chunk types of a stream of this 'strh' type ('vids': "db",
  // "dc", "pc"; 'auds': "wb"; 'txts': "tx").
  void AddStream(uint32_t streamType);
  // A type this stream's chunks were seen with ("uv" for zyuv frames).
  void Add(unsigned stream, uint32_t chunkId);
  bool IsStreamChunk(uint32_t chunkId) const;

 private:
  std::vector<std::vector<uint16_t>> types_;  // per stream: the two characters
};

// The first position at or after `from` (at an even distance from it) where
// a plausible chunk header lies whole within [from, end), or nothing.
std::optional<uint64_t> FindNextChunk(const ByteSource& source, uint64_t from, uint64_t end, const KnownChunkIds& ids);
