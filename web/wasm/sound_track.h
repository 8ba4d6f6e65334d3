// The first sound track of the open file as one run of bytes, for the page's
// player: its chunks in order, a lost chunk of PCM sound whose size the
// index gives as silence of that size (as decode writes it), so that the
// sound after it keeps its time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "media/avi/wave_format.h"
#include "session/avi_input.h"

class SoundTrack {
 public:
  explicit SoundTrack(const AviInput& input);

  bool Present() const { return stream_.has_value(); }
  const std::optional<WaveFormat>& Format() const { return format_; }
  uint64_t Bytes() const { return starts_.empty() ? 0 : starts_.back(); }
  // Up to `count` bytes from `offset` into `out` (resized to what there is).
  void Read(uint64_t offset, size_t count, std::vector<uint8_t>& out);

 private:
  const AviInput& input_;
  std::optional<unsigned> stream_;
  std::optional<WaveFormat> format_;
  uint8_t silence_ = 0;
  std::vector<const AviFrameChunk*> chunks_;
  std::vector<uint64_t> starts_;  // chunks_.size() + 1 running offsets
  std::vector<uint8_t> chunk_;
};
