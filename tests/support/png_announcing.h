// A real 1 x 1 PNG whose header (its checksum mended) announces another
// size: a few bytes that ask a reader for gigabytes of pixels. Padded with
// zeros to `bytes`, its length does not give it away (that many bytes could
// hold the rows, deflated).
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/image/png_file.h"

inline std::vector<uint8_t> PngAnnouncing(uint32_t width, uint32_t height, size_t bytes = 0) {
  std::vector<uint8_t> file = SerializePng(MakeBitmap(1, 1, 24));
  constexpr size_t kIhdrType = 12;  // after the signature and the chunk's length
  const auto storeBe32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  };
  storeBe32(kIhdrType + 4, width);
  storeBe32(kIhdrType + 8, height);
  const uLong crc = crc32(0, file.data() + kIhdrType, 4 + 13);
  storeBe32(kIhdrType + 4 + 13, static_cast<uint32_t>(crc));
  file.resize(std::max(file.size(), bytes), 0);
  return file;
}
