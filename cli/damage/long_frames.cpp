#include "cli/damage/long_frames.h"

#include "codec/zyuv_formats.h"

LongFrames FindLongFrames(const AviContents& contents) {
  LongFrames found;
  const BitmapInfoHeader& format = contents.videoFormat.header;
  FormatVariant variant;
  if (!IsZyuvFourcc(format.biCompression) || !VariantOfBitCount(format.biBitCount, variant)) return found;
  if (format.biWidth < 1 || format.biWidth > 0xFFFF || format.biHeight < 1 || format.biHeight > 0xFFFF) return found;
  // The size the format states, which is at least what its frames occupy
  // (rows padded as the driver states them).
  found.formatBytes =
      StatedFrameSize(variant, static_cast<uint16_t>(format.biWidth), static_cast<uint16_t>(format.biHeight));
  for (size_t i = 0; i < contents.frames.size(); ++i) {
    const AviFrameChunk& chunk = contents.frames[i];
    if (chunk.size <= found.formatBytes) continue;
    if (found.count == 0) {
      found.first = i;
      found.firstOffset = chunk.offset;
    }
    ++found.count;
    found.extraBytes += chunk.size - found.formatBytes;
  }
  return found;
}

std::string DescribeLongFrames(const LongFrames& frames) {
  return std::to_string(frames.count) + (frames.count == 1 ? " frame is" : " frames are") + " longer than the " +
         std::to_string(frames.formatBytes) + " bytes of their format (" + std::to_string(frames.extraBytes) +
         " bytes more in all, from frame " + std::to_string(frames.first) +
         "): the header states a smaller size or variant than they were made with";
}
