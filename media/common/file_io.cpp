#include "media/common/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "media/common/output_target.h"
#include "media/common/tool_error.h"

namespace {

constexpr size_t kWriteBufferBytes = size_t{1} << 20;

std::string SystemReason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// ".NAME.partial-XXXXXX" beside the file, NAME cut so that the whole stays
// within the longest name a folder takes.
std::string TemporaryPattern(const std::string& path) {
  constexpr std::string_view kPrefix = ".", kSuffix = ".partial-XXXXXX";
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  name.resize(std::min(name.size(), NAME_MAX - kPrefix.size() - kSuffix.size()));
  return folder + std::string(kPrefix) + name + std::string(kSuffix);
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
#ifdef __EMSCRIPTEN__
  // The page's file system is in memory and this program its only user:
  // no other can make a file at `path` between the check and the rename
  // (it has neither the no-replace rename nor hard links).
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) return false;
  if (::rename(temporary.c_str(), path.c_str()) != 0) throw ToolError(path, SystemReason("cannot create"));
  return true;
#else
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) throw ToolError(path, SystemReason("cannot create"));
  if (::link(temporary.c_str(), path.c_str()) != 0) {
    if (errno == EEXIST) return false;
    throw ToolError(path, SystemReason("cannot create"));
  }
  ::unlink(temporary.c_str());
  return true;
#endif
}

std::string FifoCannotGoBack() {
  return "is a FIFO: this file is completed by going back to its start, which a stream cannot take; nothing "
         "written";
}

std::string NotRegular(mode_t mode) { return "is " + FileKindName(mode) + ", not a regular file"; }

}  // namespace

void ExpectGoingBack(const std::string& path) {
  const OutputTarget target = FindOutputTarget(path);
  if (target.kind == OutputTargetKind::Stream && S_ISFIFO(target.mode)) throw ToolError(path, FifoCannotGoBack());
}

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

int OpenRegularFile(const std::string& path, uint64_t& size) {
  // Looked at before it is opened: opening a device can have effects of its own.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) throw ToolError(path, NotRegular(info.st_mode));
  // Non-blocking all the same, should a FIFO take the file's place meanwhile:
  // it would wait for a writer in open itself.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw ToolError(path, SystemReason("cannot open"));
  info = {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const std::string reason = info.st_mode == 0 ? SystemReason("cannot read") : NotRegular(info.st_mode);
    ::close(fd);
    throw ToolError(path, reason);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  size = static_cast<uint64_t>(info.st_size);
  return fd;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  uint64_t size = 0;
  const int fd = OpenRegularFile(path, size);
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

std::vector<uint8_t> ReadFileStart(const std::string& path, size_t count) {
  uint64_t size = 0;
  int fd = -1;
  try {
    fd = OpenRegularFile(path, size);
  } catch (const ToolError&) {
    return {};
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(count, size)));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

OutputFile::OutputFile(std::string path, OutputAccess access) : path_(std::move(path)) {
  const OutputTarget target = FindOutputTarget(path_);
  switch (target.kind) {
    case OutputTargetKind::Missing:
    case OutputTargetKind::Regular:
      replaced_ = target.name;
      CreateTemporary();
      break;
    case OutputTargetKind::Stream:
    case OutputTargetKind::Device: OpenInPlace(target.name, target.mode, access); break;
    case OutputTargetKind::Folder:
    case OutputTargetKind::Socket: throw ToolError(path_, NeverWritten(target));
  }
}

void OutputFile::CreateTemporary() {
  std::string pattern = TemporaryPattern(replaced_);
  {
    // Made and recorded in one step, so an interruption never misses it.
    const std::lock_guard lock(outputsMutex);
    descriptor_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor_ < 0) throw ToolError(path_, SystemReason("cannot create"));
    pendingOutputs.emplace(pattern, path_);
  }
  temporaryPath_ = pattern;
  // mkstemp makes the file private; give it the mode a plain create would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(descriptor_, 0666 & ~mask);
}

void OutputFile::OpenInPlace(const std::string& name, mode_t mode, OutputAccess access) {
  const std::string kind = FileKindName(mode);
  if (access == OutputAccess::GoesBack && S_ISFIFO(mode)) throw ToolError(path_, FifoCannotGoBack());
  // Opened as `cat >` opens it: a FIFO waits here for its reader.
  const int fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open");
  struct stat info {};
  std::string refusal;
  if (::fstat(fd, &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
    // Made a file since it was looked at: never written over in place.
    refusal = "changed while it was being opened; nothing written";
  } else if (access == OutputAccess::GoesBack && ::lseek(fd, 0, SEEK_CUR) < 0) {
    refusal = "is " + kind + " that cannot go back: this file is completed by going back to its start; nothing written";
  }
  if (!refusal.empty()) {
    ::close(fd);
    throw ToolError(path_, refusal);
  }
  descriptor_ = fd;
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
    const ssize_t put =
        ::pwrite(descriptor_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) Fail("cannot write");
    done += static_cast<size_t>(put);
  }
}

void OutputFile::Commit() {
  Flush();
  const bool inPlace = temporaryPath_.empty();
  // A device or a FIFO may have nothing to sync.
  if (::fsync(descriptor_) != 0 && !(inPlace && (errno == EINVAL || errno == EROFS))) Fail("cannot write");
  const int fd = descriptor_;
  descriptor_ = -1;
  if (::close(fd) != 0) Fail("cannot write");
  if (inPlace) return;
  const std::lock_guard lock(outputsMutex);
  if (newOutputs.count(path_) != 0) {
    if (!PlaceWithoutReplacing(temporaryPath_, replaced_)) {
      throw ToolError(path_,
                      "was made by another program while this run was writing it; it is left as it is and "
                      "nothing was written (--force replaces it)");
    }
  } else if (::rename(temporaryPath_.c_str(), replaced_.c_str()) != 0) {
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
