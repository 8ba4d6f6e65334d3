#include "cli/damage/long_frames.h"

#include "codec/dib_pixels.h"
#include "codec/zyuv_formats.h"
#include "media/image/dib_layout.h"

namespace {

// The most a frame of the format takes, or 0 for a format of no known size.
uint64_t FormatBytes(const BitmapInfoHeader& format) {
  const int64_t height = format.biHeight;
  if (format.biWidth < 1 || format.biWidth > 0xFFFF || height == 0 || height > 0xFFFF || height < -0xFFFF) return 0;
  const auto width = static_cast<uint16_t>(format.biWidth);
  const auto rows = static_cast<uint16_t>(height < 0 ? -height : height);
  FormatVariant variant;
  // The size a zyuv format states, which is at least what its frames
  // occupy (rows padded as the driver states them).
  if (IsZyuvFourcc(format.biCompression) && VariantOfBitCount(format.biBitCount, variant) && height > 0) {
    return StatedFrameSize(variant, width, rows);
  }
  const bool uncompressed = format.biCompression == kBiRgb || format.biCompression == kBiBitfields;
  if (!uncompressed || format.biBitCount == 0 || format.biBitCount > 32) return 0;
  return DibRowBytes(width, format.biBitCount) * rows;
}

}  // namespace

LongFrames FindLongFrames(const AviContents& contents) {
  LongFrames found;
  found.formatBytes = FormatBytes(contents.videoFormat.header);
  if (found.formatBytes == 0) return found;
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
