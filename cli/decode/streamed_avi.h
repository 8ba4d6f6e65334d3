// An AVI file read from a pipe as its bytes arrive, never seeking: its
// headers once the 'movi' list begins, then its video frames one by one as
// each chunk is whole. What only a file allows (an index, a search past
// damage) is not there: damage ends the frames, and the error says so.
#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <vector>

#include "media/avi/avi_reader.h"

class StreamedAvi {
 public:
  // Reads the headers; throws ToolError naming `name` when they are no AVI
  // file's with a video stream.
  StreamedAvi(std::istream& in, std::string name);

  // The headers as the reader read them ('chunks' and 'frames' are empty).
  const AviContents& Headers() const { return headers_; }
  const std::string& Name() const { return name_; }

  // The next video frame's chunk into `bytes` (storage kept; empty for a
  // dropped frame); false at the end of the stream. Throws DamagedFrame at
  // damage, after the frames before it.
  bool NextFrame(std::vector<uint8_t>& bytes);

 private:
  // Reads exactly `into.size()` bytes; false when the stream ends first.
  bool ReadExactly(std::span<uint8_t> into);
  // Reads `count` bytes into `bytes` as they come, so that memory follows
  // what arrives, not what a size claims; false when the stream ends first.
  bool ReadInto(std::vector<uint8_t>& bytes, uint32_t count);
  bool Skip(uint64_t count);
  [[noreturn]] void Damage(const std::string& reason) const;

  std::istream& in_;
  std::string name_;
  AviContents headers_;
  uint64_t position_ = 0;  // of the next byte in the stream
  uint64_t chunkStart_ = 0;
  size_t frames_ = 0;
};
