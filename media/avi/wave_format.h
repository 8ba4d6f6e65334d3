// The sound format an audio stream's 'strf' (and a WAV file's 'fmt ')
// holds: the fixed fields of WAVEFORMATEX.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;
// wFormatTag to nBlockAlign; wBitsPerSample follows.
constexpr size_t kWaveFormatLeastBytes = 14;

struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;  // 0 where the format leaves it out
};

// Nothing when the bytes are too few to be a sound format.
std::optional<WaveFormat> ParseWaveFormat(std::span<const uint8_t> bytes);

// "PCM", "IEEE float", "MP3", ... or "format 0x1234".
std::string WaveFormatName(uint16_t formatTag);

// "PCM, 2 channels, 44100 Hz, 16-bit".
std::string DescribeWaveFormat(const WaveFormat& format);
