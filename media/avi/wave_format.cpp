/*
 * Decodes the fixed little-endian fields of a sound format and puts them into words for people to
 * read. Parsing accepts a format without its bit depth, and the description then leaves that part
 * out.
 */
#include "media/avi/wave_format.h"

#include <array>
#include <cstdio>

#include "media/common/little_endian.h"

namespace {

struct NamedTag {
  uint16_t tag;
  const char* name;
};

constexpr std::array<NamedTag, 10> kTagNames = {{
    {kWaveFormatPcm, "PCM"},
    {0x0002, "MS ADPCM"},
    {0x0003, "IEEE float"},
    {0x0006, "A-law"},
    {0x0007, "mu-law"},
    {0x0011, "IMA ADPCM"},
    {0x0050, "MPEG audio"},
    {0x0055, "MP3"},
    {0x2000, "AC-3"},
    {kWaveFormatExtensible, "extensible"},
}};

}  // namespace

// Bytes after the sixteenth are ignored, so an extensible format keeps the tag 0xFFFE and is named
// "extensible", whatever its extension holds.
std::optional<WaveFormat> ParseWaveFormat(std::span<const uint8_t> bytes) {
  if (bytes.size() < kWaveFormatLeastBytes) return std::nullopt;
  WaveFormat format;
  format.formatTag = LoadLe16(bytes.data());
  format.channels = LoadLe16(bytes.data() + 2);
  format.samplesPerSec = LoadLe32(bytes.data() + 4);
  format.avgBytesPerSec = LoadLe32(bytes.data() + 8);
  format.blockAlign = LoadLe16(bytes.data() + 12);
  // A 14-byte format ends before this field and keeps 0; one of 16 bytes or more has it.
  if (bytes.size() >= kWaveFormatLeastBytes + 2) format.bitsPerSample = LoadLe16(bytes.data() + 14);
  return format;
}

std::string WaveFormatName(uint16_t formatTag) {
  for (const NamedTag& named : kTagNames) {
    if (named.tag == formatTag) return named.name;
  }
  char text[24];
  // Padded to four digits: an unlisted tag 0x31 gives "format 0x0031", 13 characters and the
  // terminator.
  std::snprintf(text, sizeof text, "format 0x%04x", formatTag);
  return text;
}

std::string DescribeWaveFormat(const WaveFormat& format) {
  std::string text = WaveFormatName(format.formatTag) + ", " + std::to_string(format.channels) +
                     (format.channels == 1 ? " channel, " : " channels, ") + std::to_string(format.samplesPerSec) +
                     " Hz";
  if (format.bitsPerSample != 0) text += ", " + std::to_string(format.bitsPerSample) + "-bit";
  return text;
}
