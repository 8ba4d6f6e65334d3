// The streams of an AVI input beside its video (sound, text, anything):
// copied unchanged into an AVI output, interleaved in the input's chunk
// order; a sound track written to a WAV file; and named where an output
// cannot hold them, so that none is lost without a word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/avi/avi_writer.h"
#include "session/avi_input.h"

class OtherStreams {
 public:
  explicit OtherStreams(const AviInput& input);

  bool HasSound() const { return FirstSound().has_value(); }
  // For AviWriterSettings::otherStreams: the output's streams 1, 2, ... in
  // the input's order, their headers as found. Throws ToolError naming the
  // input when there are more than an output can take.
  std::vector<AviStream> Streams() const;
  // Copies the chunks that come before video frame `frame` in the input;
  // frames are asked for in order.
  void WriteBefore(size_t frame, AviWriter& writer);
  // Copies the chunks after the last frame.
  void WriteRest(AviWriter& writer);

  // The first audio stream, whole, into a WAV file. Throws ToolError when
  // there is none.
  void WriteSound(const std::string& path) const;
  // The streams an output of pictures loses, in one clause: "stream 1
  // (audio: PCM, 2 channels, 44100 Hz, 16-bit)"; `soundKept` leaves out
  // the one WriteSound writes.
  std::string Lost(bool soundKept) const;

  // The output's number of input stream `stream`; nothing for the video.
  std::optional<unsigned> OutputOf(unsigned stream) const;
  // The bytes an AVI output gets for a chunk of another stream: its own, or
  // for lost PCM sound the silence of its length; nothing for a lost chunk
  // with nothing to put in its place.
  std::optional<uint32_t> WrittenBytes(const AviFrameChunk& chunk) const;

 private:
  std::optional<unsigned> FirstSound() const;
  std::string Describe(unsigned stream) const;
  // The chunk's bytes into `bytes`; for a lost chunk of PCM sound whose size
  // an index gave, silence of that size, so that the sound after it keeps
  // its time. False when there is nothing to write (see WrittenBytes).
  bool ChunkOrSilence(const AviFrameChunk& chunk, std::vector<uint8_t>& bytes) const;

  const AviInput& input_;
  std::vector<unsigned> numbers_;                // the input's stream numbers, in order
  std::vector<int> outputOf_;                    // per input stream: its output number, or -1
  std::vector<std::optional<uint8_t>> silence_;  // per input stream: its silent byte, for PCM sound
  size_t next_ = 0;                              // the next input chunk to look at
  size_t framesPassed_ = 0;
  std::vector<uint8_t> bytes_;
};

// Chunk `id` renumbered to `stream` ("01wb" as stream 2 is "02wb").
uint32_t RenumberedChunkId(uint32_t id, unsigned stream);
