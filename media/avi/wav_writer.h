// Writing a sound track as a WAV file: the stream's format as found in its
// 'fmt ' chunk, then its bytes. The file appears under its name only when
// Finish succeeds.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media/common/file_io.h"

class WavWriter {
 public:
  // `format` is a WAVEFORMATEX (an audio stream's 'strf'). Throws ToolError
  // when the output cannot be created.
  WavWriter(const std::string& path, std::span<const uint8_t> format);

  // Throws ToolError once the track would pass the 4 GB a WAV file holds.
  void Write(std::span<const uint8_t> samples);
  void Finish();
  uint64_t Bytes() const { return dataBytes_; }

 private:
  OutputFile file_;
  uint64_t dataSizePosition_ = 0;
  uint64_t dataBytes_ = 0;
};
