#include "session/avi_input.h"

#include <algorithm>

#include "media/common/counted.h"
#include "media/common/tool_error.h"

namespace {

AviContents ReadContents(const ByteSource& source, const AviReadOptions& options) {
  try {
    return ReadAviContents(source, options);
  } catch (const FormatError& error) {
    throw ToolError(source.Name(), error.what());
  }
}

}  // namespace

AviInput::AviInput(const std::string& path, const AviReadOptions& options)
    : path_(path), source_(path), contents_(ReadContents(source_, options)) {
  if (!contents_.videoStream) {
    throw ToolError(path_, contents_.problems.empty() ? "no video stream" : DamageSummary());
  }
  pictures_.Reserve(contents_.frames.size());
  for (const AviFrameChunk& frame : contents_.frames) pictures_.Add(frame.size, frame.lost);
}

FrameRate AviInput::Rate() const { return VideoRate(VideoStream(), contents_.mainHeader); }

const AviFrameChunk* AviInput::PictureOf(size_t index) const {
  const std::optional<size_t> frame = pictures_.Of(index);
  return frame ? &contents_.frames[*frame] : nullptr;
}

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

void AviInput::Read(const AviFrameChunk& chunk, std::span<uint8_t> bytes) const {
  source_.Read(chunk.offset, bytes.first(std::min<size_t>(bytes.size(), chunk.size)));
}

std::string AviInput::DamageSummary() const {
  if (contents_.problems.empty()) return "";
  std::string text = DescribeProblem(contents_.problems.front());
  if (contents_.problems.size() > 1) {
    text += " (and " + std::to_string(contents_.problems.size() - 1) + " more; 'vavirave info' lists them)";
  }
  const std::vector<AviFrameChunk>& frames = contents_.frames;
  const auto firstLost = std::find_if(frames.begin(), frames.end(), [](const AviFrameChunk& f) { return f.lost; });
  if (firstLost != frames.end()) {
    const auto index = firstLost - frames.begin();
    text += "; " + std::to_string(LostFrames(contents_)) + " of " + std::to_string(frames.size()) +
            " frames lost, the first at frame " + std::to_string(index) + " (offset " +
            std::to_string(firstLost->offset) + "), each shown as the frame before it";
  }
  const auto otherLost = std::count_if(contents_.chunks.begin(), contents_.chunks.end(), [&](const AviFrameChunk& c) {
    return c.lost && c.stream != *contents_.videoStream;
  });
  if (otherLost > 0) {
    text += "; " + std::to_string(otherLost) + (otherLost == 1 ? " chunk" : " chunks") +
            " of other streams lost (PCM sound as silence of its length)";
  }
  const uint64_t announced = AnnouncedFrames(contents_);
  if (announced > frames.size()) {
    text += "; the last " + std::to_string(announced - frames.size()) + " of the " + std::to_string(announced) +
            " frames the headers announce are missing";
  }
  if (contents_.unlistedFrames > 0 && !contents_.unlistedTaken) {
    text += "; --keep-unlisted takes the frame chunks left out";
  }
  return text;
}
