/*
 * Parses an AVI file once at construction, builds a table with one entry per video frame from the
 * result, and answers later lookups by frame index through that table.
 */
#include "session/avi_input.h"

#include <algorithm>

#include "media/common/tool_error.h"
#include "session/avi_damage.h"

namespace {

AviContents ReadContents(const ByteSource& source, const AviReadOptions& options) {
  try {
    return ReadAviContents(source, options);
  } catch (const FormatError& error) {
    throw ToolError(source.Name(), error.what());
  }
}

}  // namespace

// Members initialize in declaration order: source_ must stay declared before contents_, which is
// read through it.
AviInput::AviInput(const std::string& path, const AviReadOptions& options)
    : path_(path), source_(path), contents_(ReadContents(source_, options)) {
  if (!contents_.videoStream) {
    throw ToolError(path_, contents_.problems.empty() ? "no video stream" : DescribeDamage(FindDamage(contents_)));
  }
  pictures_.Reserve(contents_.frames.size());
  for (const AviFrameChunk& frame : contents_.frames) pictures_.Add(frame.size, frame.lost);
}

FrameRate AviInput::Rate() const { return VideoRate(VideoStream(), contents_.mainHeader); }

// The table yields a position in contents_.frames, so the pointer is good only while this object
// lives.
const AviFrameChunk* AviInput::PictureOf(size_t index) const {
  const std::optional<size_t> frame = pictures_.Of(index);
  return frame ? &contents_.frames[*frame] : nullptr;
}

// On false, `bytes` keeps whatever it held before.
bool AviInput::ReadFrame(size_t index, std::vector<uint8_t>& bytes) const {
  const AviFrameChunk* chunk = PictureOf(index);
  if (chunk == nullptr) return false;
  ReadFrameBytes(source_, *chunk, bytes);
  return true;
}

std::string AviInput::Where(size_t index) const {
  const AviFrameChunk* chunk = PictureOf(index);
  return "frame " + std::to_string(index) + (chunk ? " at offset " + std::to_string(chunk->offset) : "");
}

// A span shorter than the chunk gets just the chunk's first bytes; the part of a longer one past
// chunk.size is not passed on.
void AviInput::Read(const AviFrameChunk& chunk, std::span<uint8_t> bytes) const {
  source_.Read(chunk.offset, bytes.first(std::min<size_t>(bytes.size(), chunk.size)));
}
