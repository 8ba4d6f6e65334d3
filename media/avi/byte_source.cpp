/*
 * Reads bytes at an offset from a caller's buffer or an open file. Both readers fill the whole
 * span or throw: std::out_of_range for a range past the size, ToolError when the system fails.
 */
#include "media/avi/byte_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "media/common/file_io.h"
#include "media/common/tool_error.h"

void MemorySource::Read(uint64_t offset, std::span<uint8_t> into) const {
  // Comparing with the bytes left avoids a sum that could wrap: of 10 bytes, offset 8 leaves 2, so
  // a span of 3 throws.
  if (offset > bytes_.size() || into.size() > bytes_.size() - offset) {
    throw std::out_of_range("MemorySource: read past the end");
  }
  std::copy_n(bytes_.begin() + static_cast<ptrdiff_t>(offset), into.size(), into.begin());
}

FileSource::FileSource(std::string path) : path_(std::move(path)) { descriptor_ = OpenRegularFile(path_, size_); }

FileSource::~FileSource() { ::close(descriptor_); }

void FileSource::Read(uint64_t offset, std::span<uint8_t> into) const {
  if (offset > size_ || into.size() > size_ - offset) throw std::out_of_range("FileSource: read past the end");
  size_t done = 0;
  // pread may deliver less than asked, so the loop goes on from `done`.
  while (done < into.size()) {
    const ssize_t got = ::pread(descriptor_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      throw ToolError(path_,
                      got == 0 ? "file shrank while being read" : std::string("cannot read: ") + std::strerror(errno));
    }
    done += static_cast<size_t>(got);
  }
}
