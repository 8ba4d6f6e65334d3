#include "whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

ReplaceStepHook stepHook = nullptr;

void Reached(ReplaceStep step) {
  if (stepHook != nullptr) stepHook(step);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now so that a failing close (a full disk on some file systems) is seen.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write must replace: the target of a symbolic link, else the path.
std::string ReplacedPath(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target = resolved;
  std::free(resolved);
  return target;
}

}  // namespace

FileContents ReadWholeFile(const std::string& path) {
  FileContents contents;
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    contents.readable = errno == ENOENT || errno == ENOTDIR;
    return contents;
  }
  char chunk[8192];
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      contents.readable = false;
      contents.bytes.clear();
      return contents;
    }
    if (got == 0) return contents;
    contents.bytes.append(chunk, static_cast<size_t>(got));
  }
}

bool ReplaceWholeFile(const std::string& path, std::string_view bytes) {
  const std::string target = ReplacedPath(path);
  const std::string directory = DirectoryOf(target);
  std::string temporary = directory + "/.vavirave-XXXXXX";
  FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) return false;

  // The new file keeps the old one's permissions.
  struct stat status {};
  const mode_t mode = ::stat(target.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0644;
  const bool written = ::fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), bytes) &&
                       ::fsync(fd.get()) == 0 && fd.Close();
  if (written) Reached(ReplaceStep::kTemporaryWritten);
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  Reached(ReplaceStep::kRenamed);
  // Make the rename itself durable; the file is already in place either way.
  FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

bool UpdateWholeFile(const std::string& path, const WholeFileChange& change) {
  // The lock is the directory of the file that is really replaced: it is
  // never replaced itself (a lock on the old file would not hold the new
  // one) and leaves no lock file among the user's files.
  const std::string directory = DirectoryOf(ReplacedPath(path));
  FileDescriptor lock(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (lock.get() < 0) return false;
  while (::flock(lock.get(), LOCK_EX) != 0)
    if (errno != EINTR) return false;
  // Read only once the lock is held, so no other writer's change is missed.
  const FileContents contents = ReadWholeFile(path);
  if (!contents.readable) return false;
  const std::optional<std::string> changed = change(contents.bytes);
  if (!changed) return true;
  return ReplaceWholeFile(path, *changed);  // the lock goes with the descriptor
}

void SetReplaceStepHook(ReplaceStepHook hook) { stepHook = hook; }
