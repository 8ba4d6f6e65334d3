// The reference file: the CodedFrame of each case and variant in order,
// each part as a little-endian 32-bit size and its bytes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <utility>
#include <vector>

#include "win32/tests/frame_coding.h"

// A 40-byte part is written as 28 00 00 00 and then its 40 bytes; an empty part is just four zero
// bytes. The size field limits a part to less than 4 GiB.
inline void AppendPart(std::vector<uint8_t>& file, const std::vector<uint8_t>& part) {
  const auto size = static_cast<uint32_t>(part.size());
  for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<uint8_t>(size >> shift));
  file.insert(file.end(), part.begin(), part.end());
}

// The order must stay the one in ReferenceReader::Next, because the parts carry no labels. The
// failure text is not stored.
inline void AppendCoded(std::vector<uint8_t>& file, const CodedFrame& coded) {
  AppendPart(file, coded.compressedHeader);
  AppendPart(file, coded.compressed);
  AppendPart(file, coded.decompressedHeader);
  AppendPart(file, coded.decompressed);
}

// Reads one CodedFrame after another; false when the file ends first.
class ReferenceReader {
 public:
  explicit ReferenceReader(std::vector<uint8_t> file) : file_(std::move(file)) {}

  // The chain stops at the first part that cannot be read, so after false the earlier parts of
  // coded may already be overwritten.
  bool Next(CodedFrame& coded) {
    return Part(coded.compressedHeader) && Part(coded.compressed) && Part(coded.decompressedHeader) &&
           Part(coded.decompressed);
  }

 private:
  // at_ never passes the end of file_, so the subtractions cannot wrap around. Comparing what is
  // left with size also avoids a sum that might overflow.
  bool Part(std::vector<uint8_t>& part) {
    if (file_.size() - at_ < 4) return false;
    uint32_t size = 0;
    // The byte is widened to uint32_t before the shift; as an int, a high byte of 0x80 or more
    // would be shifted into the sign bit.
    for (int i = 0; i < 4; ++i) size |= uint32_t{file_[at_ + i]} << (8 * i);
    at_ += 4;
    if (file_.size() - at_ < size) return false;
    part.assign(file_.begin() + static_cast<std::ptrdiff_t>(at_),
                file_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
    at_ += size;
    return true;
  }

  std::vector<uint8_t> file_;
  size_t at_ = 0;
};

// Appends to what bytes already holds, so callers pass an empty vector.
inline bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  uint8_t buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  return true;
}

inline bool WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The close comes first so that it happens even after a short write. It can itself report an
  // error, as buffered bytes may reach the disk only then.
  return std::fclose(file) == 0 && written;
}
