#include "media/common/output_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/common/tool_error.h"

namespace {

// As the system counts before it says ELOOP.
constexpr int kMostLinks = 40;

OutputTargetKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return OutputTargetKind::Regular;
  if (S_ISDIR(mode)) return OutputTargetKind::Folder;
  if (S_ISSOCK(mode)) return OutputTargetKind::Socket;
  if (S_ISBLK(mode)) return OutputTargetKind::Device;
  return OutputTargetKind::Stream;
}

std::string LinkText(const std::string& path, const std::string& link) {
  std::vector<char> text(256);
  for (;;) {
    const ssize_t got = ::readlink(link.c_str(), text.data(), text.size());
    if (got < 0) throw ToolError(path, std::string("cannot follow its link: ") + std::strerror(errno));
    if (static_cast<size_t>(got) < text.size()) return std::string(text.data(), static_cast<size_t>(got));
    text.resize(text.size() * 2);
  }
}

}  // namespace

OutputTarget FindOutputTarget(const std::string& path) {
  OutputTarget target;
  target.name = path;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    // A missing folder on the way is the creation's to report.
    if (errno == ENOENT || errno == ENOTDIR) return target;
    throw ToolError(path, std::string("cannot look at it: ") + std::strerror(errno));
  }
  target.throughLink = S_ISLNK(info.st_mode);
  // What the links end at, as open finds it: a link in /proc/self/fd to a
  // pipe names no path, and is only ever opened.
  if (!target.throughLink || ::stat(path.c_str(), &info) == 0) {
    target.kind = KindOf(info.st_mode);
    target.mode = info.st_mode;
    if (target.throughLink && target.kind == OutputTargetKind::Regular) {
      char* resolved = ::realpath(path.c_str(), nullptr);
      if (resolved == nullptr) throw ToolError(path, std::string("cannot follow its link: ") + std::strerror(errno));
      target.name = resolved;
      std::free(resolved);
    }
    return target;
  }
  if (errno != ENOENT) throw ToolError(path, std::string("cannot follow its link: ") + std::strerror(errno));
  // A link to nothing: the file to make is the one its last link names.
  for (int links = 0;; ++links) {
    if (::lstat(target.name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
    if (links == kMostLinks) throw ToolError(path, "its symbolic links go round, or on too far");
    const std::string link = LinkText(path, target.name);
    const size_t slash = target.name.rfind('/');
    target.name = link.starts_with('/') || slash == std::string::npos ? link : target.name.substr(0, slash + 1) + link;
  }
}

std::string NeverWritten(const OutputTarget& target) {
  if (target.kind == OutputTargetKind::Folder) return "is a folder";
  if (target.kind == OutputTargetKind::Socket) return "is a socket, which is not written as a file";
  return "";
}

std::string FileKindName(mode_t mode) {
  if (S_ISREG(mode)) return "a file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something other than a file";
}
