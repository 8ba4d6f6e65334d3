#include "platform/hosted/whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

std::string SystemReason(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

std::string KindProblem(mode_t mode) {
  const char* kind = S_ISDIR(mode)                    ? "a folder"
                     : S_ISFIFO(mode)                 ? "a FIFO"
                     : S_ISSOCK(mode)                 ? "a socket"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                      : "something else";
  return std::string("is ") + kind + ", not a regular file";
}

std::string SizeProblem(size_t limit) { return "is larger than " + std::to_string(limit) + " bytes"; }

}  // namespace

FileContents ReadWholeFile(const std::string& path, size_t limit) {
  FileContents contents;
  const auto refuse = [&contents](std::string problem) {
    contents.readable = false;
    contents.bytes.clear();
    contents.problem = std::move(problem);
    return contents;
  };
  // Looked at before it is opened: opening a device can have effects of its own.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return contents;
    return refuse(SystemReason("cannot be read"));
  }
  if (!S_ISREG(status.st_mode)) return refuse(KindProblem(status.st_mode));
  // Non-blocking all the same, should a FIFO take the file's place meanwhile.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return contents;
    return refuse(SystemReason("cannot be read"));
  }
  if (::fstat(fd.get(), &status) != 0) return refuse(SystemReason("cannot be read"));
  if (!S_ISREG(status.st_mode)) return refuse(KindProblem(status.st_mode));
  if (static_cast<uint64_t>(status.st_size) > limit) return refuse(SizeProblem(limit));
  char chunk[8192];
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return refuse(SystemReason("cannot be read"));
    }
    if (got == 0) return contents;
    // A file that grows while it is read is held to the limit too.
    if (contents.bytes.size() + static_cast<size_t>(got) > limit) return refuse(SizeProblem(limit));
    contents.bytes.append(chunk, static_cast<size_t>(got));
  }
}

bool ReplaceWholeFile(const std::string& path, std::string_view bytes, std::string& failure) {
  const std::string target = ReplacedPath(path);
  const std::string directory = DirectoryOf(target);
  std::string temporary = directory + "/.vavirave-XXXXXX";
  FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    failure = SystemReason("cannot have a new file made beside it");
    return false;
  }

  // The new file keeps the old one's permissions.
  struct stat status {};
  const mode_t mode = ::stat(target.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0644;
  const bool written =
      ::fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.Close();
  if (written) Reached(ReplaceStep::kTemporaryWritten);
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    failure = SystemReason("cannot be written");
    ::unlink(temporary.c_str());
    return false;
  }
  Reached(ReplaceStep::kRenamed);
  // Make the rename itself durable; the file is already in place either way.
  FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

bool UpdateWholeFile(const std::string& path, size_t limit, const WholeFileChange& change, std::string& failure) {
  // The lock is the directory of the file that is really replaced: it is
  // never replaced itself (a lock on the old file would not hold the new
  // one) and leaves no lock file among the user's files.
  const std::string directory = DirectoryOf(ReplacedPath(path));
  FileDescriptor lock(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (lock.get() < 0) {
    failure = SystemReason("cannot be written: its folder cannot be opened");
    return false;
  }
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      failure = SystemReason("cannot be locked");
      return false;
    }
  }
  // Read only once the lock is held, so no other writer's change is missed.
  const FileContents contents = ReadWholeFile(path, limit);
  if (!contents.readable) {
    failure = contents.problem;
    return false;
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if ((status.st_mode & 0222) == 0) {
      failure = "is read-only";
      return false;
    }
    if (::access(path.c_str(), W_OK) != 0) {
      failure = SystemReason("cannot be written");
      return false;
    }
  }
  const std::optional<std::string> changed = change(contents.bytes);
  if (!changed) return true;
  return ReplaceWholeFile(path, *changed, failure);  // the lock goes with the descriptor
}

void SetReplaceStepHook(ReplaceStepHook hook) { stepHook = hook; }
