/*
 * Presents the chunks of the first sound stream as one continuous range of bytes. The constructor
 * lists the chunks that have bytes, with their running offsets, and Read() searches those offsets
 * to gather a range across chunk borders. Lost chunks in the list are filled with silence instead
 * of being read.
 */
#include "web/wasm/sound_track.h"

#include <algorithm>

#include "session/sound_streams.h"

SoundTrack::SoundTrack(const AviInput& input) : input_(input) {
  const AviContents& contents = input.Contents();
  const std::vector<unsigned> sounds = SoundStreams(contents);
  if (sounds.empty()) return;
  stream_ = sounds.front();
  format_ = ParseWaveFormat(contents.streams[*stream_].format);
  const bool pcm = format_ && format_->formatTag == kWaveFormatPcm;
  // 8-bit samples are unsigned, wider ones signed.
  silence_ = pcm && format_->bitsPerSample == 8 ? 0x80 : 0x00;
  starts_.push_back(0);
  for (const AviFrameChunk& chunk : contents.chunks) {
    if (chunk.stream != *stream_) continue;
    // Lost PCM keeps its time as silence; lost bytes of another format cannot.
    const uint64_t size = chunk.lost && !pcm ? 0 : SoundChunkBytes(chunk);
    // Leaving out empty chunks keeps starts_ strictly increasing. Chunks of 100 and 50 bytes give
    // 0, 100, 150.
    if (size == 0) continue;
    chunks_.push_back(&chunk);
    starts_.push_back(starts_.back() + size);
  }
}

void SoundTrack::Read(uint64_t offset, size_t count, std::vector<uint8_t>& out) {
  out.clear();
  // Also covers a track without sound, where starts_ is empty and the search below would step back
  // before its beginning.
  if (offset >= Bytes()) return;
  count = static_cast<size_t>(std::min<uint64_t>(count, Bytes() - offset));
  out.reserve(count);
  // The chunk that holds `offset`: the last start at or before it.
  size_t i = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin()) - 1;
  while (out.size() < count && i < chunks_.size()) {
    const AviFrameChunk& chunk = *chunks_[i];
    // With starts 0, 100, 150, offset 120 falls in chunk 1 with a skip of 20; for later chunks the
    // skip is 0.
    const uint64_t skip = offset + out.size() - starts_[i];
    const size_t take = static_cast<size_t>(std::min<uint64_t>(count - out.size(), starts_[i + 1] - starts_[i] - skip));
    if (chunk.lost) {
      out.insert(out.end(), take, silence_);
    } else {
      input_.ReadChunk(chunk, chunk_);
      out.insert(out.end(), chunk_.begin() + static_cast<ptrdiff_t>(skip),
                 chunk_.begin() + static_cast<ptrdiff_t>(skip + take));
    }
    ++i;
  }
}
