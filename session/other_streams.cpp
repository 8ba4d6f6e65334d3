/*
 * Carries the streams beside the video from an AVI input to an output, a WAV file or a message.
 * The constructor numbers them and notes a silent byte for PCM sound, and the later methods look
 * both up by input stream number. WriteBefore and WriteRest share one forward-only position in the
 * chunk list, so calls must follow frame order and end with WriteRest. WriteSound makes its own
 * pass and leaves that position alone.
 */
#include "session/other_streams.h"

#include "media/avi/riff_ids.h"
#include "media/avi/wav_writer.h"
#include "media/avi/wave_format.h"
#include "media/common/tool_error.h"
#include "session/sound_streams.h"

namespace {

constexpr size_t kMostStreamsNamed = 10;

}  // namespace

// The video stream must be known, since its number is read unchecked. With sound, video and text
// as streams 0, 1 and 2, numbers_ becomes {0, 2} and outputOf_ {1, -1, 2}.
OtherStreams::OtherStreams(const AviInput& input) : input_(input) {
  const AviContents& contents = input.Contents();
  outputOf_.assign(contents.streams.size(), -1);
  silence_.assign(contents.streams.size(), std::nullopt);
  for (unsigned stream = 0; stream < contents.streams.size(); ++stream) {
    if (stream == *contents.videoStream) continue;
    numbers_.push_back(stream);
    // Taken after the push, so numbering starts at 1; output stream 0 is the video.
    outputOf_[stream] = static_cast<int>(numbers_.size());
    const std::optional<WaveFormat> wave = ParseWaveFormat(contents.streams[stream].format);
    if (contents.streams[stream].header.fccType == kAudioStreamType && wave && wave->formatTag == kWaveFormatPcm) {
      // 8-bit samples are unsigned, wider ones signed.
      silence_[stream] = wave->bitsPerSample == 8 ? 0x80 : 0x00;
    }
  }
}

std::optional<uint32_t> OtherStreams::WrittenBytes(const AviFrameChunk& chunk) const {
  // An intact chunk of size 0 still yields 0, not nothing, and so is written as an empty chunk.
  if (chunk.lost && (!silence_[chunk.stream] || SoundChunkBytes(chunk) == 0)) return std::nullopt;
  return SoundChunkBytes(chunk);
}

bool OtherStreams::ChunkOrSilence(const AviFrameChunk& chunk, std::vector<uint8_t>& bytes) const {
  if (!chunk.lost) {
    input_.ReadChunk(chunk, bytes);
    return true;
  }
  const std::optional<uint32_t> silence = WrittenBytes(chunk);
  if (!silence) return false;
  // A lost chunk gets a value from WrittenBytes only if its stream has a silent byte, so both are
  // set here.
  bytes.assign(*silence, *silence_[chunk.stream]);
  return true;
}

std::optional<unsigned> OtherStreams::OutputOf(unsigned stream) const {
  if (stream >= outputOf_.size() || outputOf_[stream] < 0) return std::nullopt;
  return static_cast<unsigned>(outputOf_[stream]);
}

std::vector<AviStream> OtherStreams::Streams() const {
  const size_t count = input_.Contents().streams.size();
  if (count > kAviWriterMaxStreams) {
    throw ToolError(input_.Path(), "holds " + std::to_string(count) +
                                       " streams; an AVI file written here takes at most " +
                                       std::to_string(kAviWriterMaxStreams) + ", the video with " +
                                       std::to_string(kAviWriterMaxStreams - 1) + " others");
  }
  std::vector<AviStream> streams;
  for (const unsigned stream : numbers_) streams.push_back(input_.Contents().streams[stream]);
  return streams;
}

void OtherStreams::WriteBefore(size_t frame, AviWriter& writer) {
  const AviContents& contents = input_.Contents();
  for (; next_ < contents.chunks.size(); ++next_) {
    const AviFrameChunk& chunk = contents.chunks[next_];
    if (chunk.stream == *contents.videoStream) {
      // The video's palette changes belong to its input format, not the output's.
      if (IsPaletteChangeChunk(chunk.chunkId)) continue;
      // next_ stays on this video chunk, and the next call counts it as passed. For sound, frame
      // 0, sound, frame 1, WriteBefore(0) writes the first sound and WriteBefore(1) the second.
      if (framesPassed_ == frame) return;
      ++framesPassed_;
      continue;
    }
    if (!ChunkOrSilence(chunk, bytes_)) continue;
    writer.WriteChunk(bytes_, RenumberedChunkId(chunk.chunkId, static_cast<unsigned>(outputOf_[chunk.stream])),
                      chunk.keyframe);
  }
}

// The count of passed frames never reaches SIZE_MAX, so the loop runs to the last chunk.
void OtherStreams::WriteRest(AviWriter& writer) { WriteBefore(SIZE_MAX, writer); }

std::optional<unsigned> OtherStreams::FirstSound() const {
  const std::vector<unsigned> sound = SoundStreams(input_.Contents());
  if (sound.empty()) return std::nullopt;
  return sound.front();
}

void OtherStreams::WriteSound(const std::string& path) const {
  const std::optional<unsigned> sound = FirstSound();
  if (!sound) throw ToolError(input_.Path(), "has no audio stream");
  const AviContents& contents = input_.Contents();
  WavWriter wav(path, contents.streams[*sound].format);
  std::vector<uint8_t> bytes;
  for (const AviFrameChunk& chunk : contents.chunks) {
    if (chunk.stream == *sound && ChunkOrSilence(chunk, bytes)) wav.Write(bytes);
  }
  wav.Finish();
}

std::string OtherStreams::Describe(unsigned stream) const {
  const AviStream& found = input_.Contents().streams[stream];
  std::string text = "stream " + std::to_string(stream) + " (";
  const std::optional<WaveFormat> wave = ParseWaveFormat(found.format);
  if (found.header.fccType == kAudioStreamType && wave) return text + "audio: " + DescribeWaveFormat(*wave) + ")";
  return text + QuotedFourCC(found.header.fccType) + ")";
}

std::string OtherStreams::Lost(bool soundKept) const {
  const std::optional<unsigned> sound = soundKept ? FirstSound() : std::nullopt;
  std::string text;
  size_t named = 0, more = 0;
  for (const unsigned stream : numbers_) {
    // An empty `sound` equals no stream number, so then nothing is skipped.
    if (stream == sound) continue;
    // Enough to see what is lost; the count says the rest.
    if (named == kMostStreamsNamed) {
      ++more;
      continue;
    }
    text += (text.empty() ? "" : ", ") + Describe(stream);
    ++named;
  }
  if (more > 0) text += " and " + std::to_string(more) + " more";
  return text;
}

uint32_t RenumberedChunkId(uint32_t id, unsigned stream) {
  // The first character of a chunk id is its lowest byte, so for "01wb" the shifts pick out 'w'
  // and 'b' and drop the old number.
  return StreamChunkId(stream, static_cast<char>(id >> 16), static_cast<char>(id >> 24));
}
