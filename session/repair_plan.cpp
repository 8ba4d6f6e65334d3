/*
 * Plans a repaired AVI, writes it and words the result. PlanRepair walks the frames and then the
 * chunks without reading their data, filling the writer's settings and the counts the messages are
 * made from. RepairWriter then copies in steps, leaving the other streams to OtherStreams. Plan
 * and copy agree because both take the size of a replaced or dropped chunk from
 * OtherStreams::WrittenBytes.
 */
#include "session/repair_plan.h"

#include <algorithm>

#include "media/avi/riff_ids.h"
#include "media/common/counted.h"
#include "media/common/tool_error.h"
#include "session/avi_damage.h"

namespace {

// Room for the headers beside the streams' own chunks ('strf', 'strn',
// 'strd'): the writer's main header, stream lists, super indexes and
// OpenDML list take well under this.
constexpr uint64_t kHeaderBytes = 16384;
// Added once for each other stream, on top of its own format, name and data.
constexpr uint64_t kStreamListBytes = 4400;
// A chunk's header and pad byte, its 'idx1' entry and its OpenDML entry.
constexpr uint64_t kPerChunkBytes = kChunkHeaderBytes + 1 + kIdx1EntryBytes + kStandardIndexEntryBytes;

// The pad byte is counted for even sizes too, so the estimate errs on the high side.
uint64_t ChunkBytes(uint64_t size) { return size + kPerChunkBytes; }

}  // namespace

RepairPlan PlanRepair(const AviInput& input, const OtherStreams& others) {
  const AviContents& contents = input.Contents();
  // Without recorded problems the video is simply empty; otherwise the message names the damage
  // that left no frame.
  if (contents.frames.empty()) {
    throw ToolError(input.Name(), contents.problems.empty()
                                      ? "video stream has no frames"
                                      : "no frame recovered; " + DescribeDamage(FindDamage(contents)));
  }
  RepairPlan plan;
  RepairCounts& counts = plan.counts;
  AviWriterSettings& settings = plan.settings;
  settings.format = contents.videoFormat;
  settings.fccHandler = input.VideoStream().fccHandler;
  const FrameRate rate = input.Rate();
  settings.rate = rate.rate;
  settings.scale = rate.scale;
  const AviStream& video = contents.streams[*contents.videoStream];
  settings.videoData = video.data;
  settings.videoName = video.name;
  settings.otherStreams = others.Streams();

  counts.outputBytes = kHeaderBytes + contents.videoFormat.colourTable.size() + video.data.size() + video.name.size();
  for (const AviFrameChunk& frame : contents.frames) {
    ++counts.frames;
    if (frame.lost) {
      ++counts.lostFrames;
    } else if (frame.size == 0) {
      // Lost frames are kept out of this count, so that DescribeRepair blames the input only for
      // frames that were already empty.
      ++counts.emptyFrames;
    }
    // A lost frame is written as an empty chunk, which still costs its header and index entries.
    counts.outputBytes += ChunkBytes(frame.lost ? 0 : frame.size);
  }
  if (!contents.unlistedTaken) counts.unlistedFrames = contents.unlistedFrames;
  const uint64_t announced = AnnouncedFrames(contents);
  // The test keeps the unsigned subtraction from wrapping when the headers announce fewer frames
  // than were found. With 100 announced and 97 found, 3 are missing.
  if (announced > contents.frames.size()) counts.missingFrames = announced - contents.frames.size();

  // The other streams' lengths and buffer sizes as the output will hold
  // them: the input's own may be what the damage left.
  std::vector<uint64_t> bytes(settings.otherStreams.size(), 0), chunks(bytes.size(), 0);
  std::vector<uint32_t> largest(bytes.size(), 0);
  for (const AviFrameChunk& chunk : contents.chunks) {
    if (chunk.stream == *contents.videoStream) {
      if (IsPaletteChangeChunk(chunk.chunkId)) ++counts.paletteChanges;
      continue;
    }
    const std::optional<uint32_t> written = others.WrittenBytes(chunk);
    if (!written) {
      ++counts.droppedChunks;
      continue;
    }
    ++counts.chunks;
    if (chunk.lost) {
      ++counts.silencedChunks;
      counts.silenceBytes += *written;
    }
    counts.outputBytes += ChunkBytes(*written);
    // Output numbers start at 1 and these vectors at 0. The video was skipped above, so the stream
    // has an output number.
    const size_t out = *others.OutputOf(chunk.stream) - 1;
    bytes[out] += *written;
    ++chunks[out];
    largest[out] = std::max(largest[out], *written);
  }
  for (size_t i = 0; i < settings.otherStreams.size(); ++i) {
    AviStream& stream = settings.otherStreams[i];
    const uint32_t sampleSize = stream.header.sampleSize;
    // A sample size of 0 means the length counts chunks; otherwise it counts samples, so 176400
    // bytes at 4 bytes each give 44100.
    const uint64_t length = sampleSize == 0 ? chunks[i] : bytes[i] / sampleSize;
    stream.header.length = static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX));
    stream.header.suggestedBufferSize = largest[i];
    counts.outputBytes += kStreamListBytes + stream.format.size() + stream.name.size() + stream.data.size();
  }
  // A file past the first RIFF part takes a standard index per stream and part.
  counts.outputBytes += (counts.outputBytes / kDefaultRiffLimit + 1) * (settings.otherStreams.size() + 1) *
                        (kChunkHeaderBytes + kIndexHeaderBytes);
  return plan;
}

RepairWriter::RepairWriter(const AviInput& input, OtherStreams& others, AviWriter& writer)
    : input_(input), others_(others), writer_(writer) {}

// Stepping 100 at a time through 250 frames returns false, false, true. The call that copies the
// last frame also writes the chunks after it; a further call would find nothing left and return
// true again.
bool RepairWriter::Step(size_t frames) {
  const std::vector<AviFrameChunk>& chunks = input_.Contents().frames;
  for (size_t n = 0; n < frames && done_ < chunks.size(); ++n, ++done_) {
    others_.WriteBefore(done_, writer_);
    const AviFrameChunk& frame = chunks[done_];
    // The buffer is reused, so without clearing it the previous frame's bytes would be written for
    // the lost one.
    if (frame.lost) {
      bytes_.clear();
    } else {
      input_.ReadChunk(frame, bytes_);
    }
    writer_.WriteFrame(bytes_, RenumberedChunkId(frame.chunkId, 0), frame.keyframe && !frame.lost);
  }
  if (done_ < chunks.size()) return false;
  others_.WriteRest(writer_);
  return true;
}

std::string DescribeFound(const AviContents& contents) {
  if (contents.problems.empty()) return "no damage found";
  std::string text = "found " + DescribeProblem(contents.problems.front());
  if (contents.problems.size() > 1) text += " and " + std::to_string(contents.problems.size() - 1) + " more";
  return text;
}

std::string DescribeRepair(const RepairCounts& counts) {
  std::string text = Counted(counts.frames, "frame");
  if (counts.emptyFrames > 0) text += " (" + std::to_string(counts.emptyFrames) + " dropped in the input)";
  if (counts.chunks > 0) text += ", " + Counted(counts.chunks, "chunk") + " of sound and other streams";
  return text;
}

// The clauses test the same six counts as RepairCounts::Dropped(), so the text is empty exactly
// when that returns false.
std::string DescribeLoss(const RepairCounts& counts, const std::string& unlistedPointer) {
  std::string text;
  const auto add = [&](const std::string& more) { text += (text.empty() ? "" : ", ") + more; };
  if (counts.lostFrames > 0) {
    add(Counted(counts.lostFrames, "frame") + " lost to damage (written as " +
        (counts.lostFrames == 1 ? "a dropped frame)" : "dropped frames)"));
  }
  if (counts.missingFrames > 0) {
    // The announced total is rebuilt from its parts: 3 missing and 97 written read "the last 3 of
    // the 100 frames".
    add("the last " + std::to_string(counts.missingFrames) + " of the " +
        std::to_string(counts.missingFrames + counts.frames) + " frames the headers announce");
  }
  if (counts.silencedChunks > 0) {
    add(Counted(counts.silencedChunks, "chunk") + " of sound lost to damage (written as " +
        Counted(counts.silenceBytes, "byte") + " of silence)");
  }
  if (counts.droppedChunks > 0) add(Counted(counts.droppedChunks, "lost chunk") + " of other streams");
  if (counts.paletteChanges > 0) add(Counted(counts.paletteChanges, "palette change") + " of the video");
  if (counts.unlistedFrames > 0) {
    add(Counted(counts.unlistedFrames, "frame chunk") + " that no index lists" +
        (unlistedPointer.empty() ? "" : " (" + unlistedPointer + ")"));
  }
  return text;
}
