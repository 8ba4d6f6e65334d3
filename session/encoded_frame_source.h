// The frames of a zyuv stream as a decoder takes them, wherever they come
// from: a zyuv AVI file's, or frames in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/common/bitmap_info_header.h"

class EncodedFrameSource {
 public:
  virtual ~EncodedFrameSource() = default;
  virtual const std::string& Name() const = 0;
  virtual const BitmapInfoHeader& Format() const = 0;
  virtual size_t FrameCount() const = 0;
  // The bytes of the picture frame `index` shows into `bytes` (storage
  // kept); false for a dropped frame with no picture before it. Safe to call
  // from several threads at once.
  virtual bool ReadFrame(size_t index, std::vector<uint8_t>& bytes) const = 0;
  // Where frame `index` lies ("frame 3 at offset 1234"), for errors.
  virtual std::string Where(size_t index) const = 0;
};
