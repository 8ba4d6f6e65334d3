#include "media/common/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "media/common/tool_error.h"

namespace {

constexpr size_t kWriteBufferBytes = size_t{1} << 20;

std::string SystemReason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::string TemporaryPattern(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".partial-XXXXXX";
}

// The temporary files of the outputs being written, by temporary name, and
// the outputs that must be new. One lock, so that an interruption sees every
// temporary file that exists and no commit slips past it.
std::mutex outputsMutex;
std::map<std::string, std::string> pendingOutputs;  // temporary -> output
std::set<std::string> newOutputs;

// Puts the temporary file at `path` unless something is there: false when
// something is. The link fallback serves file systems without the
// no-replace rename; both fail rather than replace.
bool PlaceWithoutReplacing(const std::string& temporary, const std::string& path) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) throw ToolError(path, SystemReason("cannot create"));
  if (::link(temporary.c_str(), path.c_str()) != 0) {
    if (errno == EEXIST) return false;
    throw ToolError(path, SystemReason("cannot create"));
  }
  ::unlink(temporary.c_str());
  return true;
}

}  // namespace

void ExpectNewOutput(const std::string& path, bool mustBeNew) {
  const std::lock_guard lock(outputsMutex);
  if (mustBeNew) {
    newOutputs.insert(path);
  } else {
    newOutputs.erase(path);
  }
}

std::vector<std::string> AbandonPendingOutputs() {
  // Never unlocked: the process ends holding it.
  outputsMutex.lock();
  std::vector<std::string> abandoned;
  for (const auto& [temporary, output] : pendingOutputs) {
    ::unlink(temporary.c_str());
    abandoned.push_back(output);
  }
  pendingOutputs.clear();
  return abandoned;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ToolError(path, SystemReason("cannot open"));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const std::string reason = S_ISDIR(info.st_mode) ? "is a folder, not a file" : SystemReason("cannot read");
    ::close(fd);
    throw ToolError(path, reason);
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const std::string reason = SystemReason("cannot read");
      ::close(fd);
      throw ToolError(path, reason);
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  ::close(fd);
  return bytes;
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  std::string pattern = TemporaryPattern(path_);
  {
    // Made and recorded in one step, so an interruption never misses it.
    const std::lock_guard lock(outputsMutex);
    descriptor_ = ::mkstemp(pattern.data());
    if (descriptor_ < 0) throw ToolError(path_, SystemReason("cannot create"));
    pendingOutputs.emplace(pattern, path_);
  }
  temporaryPath_ = pattern;
  // mkstemp makes the file private; give it the mode a plain create would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(descriptor_, 0666 & ~mask);
}

OutputFile::~OutputFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (temporaryPath_.empty()) return;
  const std::lock_guard lock(outputsMutex);
  ::unlink(temporaryPath_.c_str());
  pendingOutputs.erase(temporaryPath_);
}

void OutputFile::Fail(const char* what) const { throw ToolError(path_, SystemReason(what)); }

void OutputFile::WriteOut(std::span<const uint8_t> more) {
  iovec parts[2] = {{pending_.data(), pending_.size()}, {const_cast<uint8_t*>(more.data()), more.size()}};
  iovec* part = parts;
  int count = 2;
  while (count > 0) {
    const ssize_t put = ::writev(descriptor_, part, count);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) Fail("cannot write");
    auto left = static_cast<size_t>(put);
    while (count > 0 && left >= part->iov_len) {
      left -= part->iov_len;
      ++part;
      --count;
    }
    if (count > 0) {
      part->iov_base = static_cast<uint8_t*>(part->iov_base) + left;
      part->iov_len -= left;
    }
  }
  pending_.clear();
}

void OutputFile::Flush() { WriteOut({}); }

void OutputFile::Write(std::span<const uint8_t> bytes) {
  position_ += bytes.size();
  // A whole frame goes out from the caller's memory, behind what is pending:
  // copying it into ours first would cost as much as writing it.
  if (bytes.size() >= kWriteBufferBytes) return WriteOut(bytes);
  if (pending_.size() + bytes.size() > kWriteBufferBytes) Flush();
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

void OutputFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  Flush();
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::pwrite(descriptor_, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) Fail("cannot write");
    done += static_cast<size_t>(put);
  }
}

void OutputFile::Commit() {
  Flush();
  if (::fsync(descriptor_) != 0) Fail("cannot write");
  const int fd = descriptor_;
  descriptor_ = -1;
  if (::close(fd) != 0) Fail("cannot write");
  const std::lock_guard lock(outputsMutex);
  if (newOutputs.count(path_) != 0) {
    if (!PlaceWithoutReplacing(temporaryPath_, path_)) {
      throw ToolError(path_, "was made by another program while this run was writing it; it is left as it is and "
                             "nothing was written (--force replaces it)");
    }
  } else if (::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
    Fail("cannot create");
  }
  pendingOutputs.erase(temporaryPath_);
  temporaryPath_.clear();
}

void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
  OutputFile file(path);
  file.Write(bytes);
  file.Commit();
}

bool HasExtension(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  const std::string_view end = name.substr(name.size() - extension.size());
  return std::equal(end.begin(), end.end(), extension.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}
