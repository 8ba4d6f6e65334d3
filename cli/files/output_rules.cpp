#include "cli/files/output_rules.h"

#include <sys/statvfs.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "media/common/file_io.h"
#include "media/common/output_target.h"
#include "media/common/tool_error.h"

namespace {

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) return true;
  return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error) && !error;
}

// "201326592 bytes (192.0 MiB)".
std::string Bytes(uint64_t bytes) {
  char mib[32];
  std::snprintf(mib, sizeof mib, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return std::to_string(bytes) + " bytes (" + mib + " MiB)";
}

}  // namespace

void CheckOutput(const std::string& output, const std::vector<std::string>& inputs, bool force) {
  for (const std::string& input : inputs) {
    if (SameFile(output, input)) throw ToolError(output, "is also an input; an input is never overwritten");
  }
  const OutputTarget target = FindOutputTarget(output);
  switch (target.kind) {
    case OutputTargetKind::Missing:
      if (target.throughLink && !force) {
        throw ToolError(output, "is a symbolic link to '" + target.name +
                                    "', which does not exist; --force writes the file it names");
      }
      break;
    case OutputTargetKind::Regular:
      if (!force) throw ToolError(output, "exists already; --force replaces it");
      break;
    case OutputTargetKind::Stream: break;  // written in place: nothing stored is lost
    case OutputTargetKind::Device:
      if (!force) throw ToolError(output, "is a block device; --force writes over what it stores");
      break;
    case OutputTargetKind::Folder:
    case OutputTargetKind::Socket: throw ToolError(output, NeverWritten(target));
  }
  // The check above only tells the user early: another program may still
  // make the file before this run ends, and the commit must not replace it.
  ExpectNewOutput(output, !force);
}

void CheckFreeSpace(const std::string& output, uint64_t bytes) {
  const OutputTarget target = FindOutputTarget(output);
  // A stream keeps nothing, and a device has the size it has.
  if (target.kind != OutputTargetKind::Missing && target.kind != OutputTargetKind::Regular) return;
  std::filesystem::path folder = std::filesystem::path(target.name).parent_path();
  if (folder.empty()) folder = ".";
  struct statvfs space {};
  if (::statvfs(folder.c_str(), &space) != 0) return;  // the write itself will tell
  const uint64_t free = uint64_t{space.f_bavail} * space.f_frsize;
  if (bytes > free) {
    throw ToolError(output,
                    "needs " + Bytes(bytes) + ", but its file system has " + Bytes(free) + " free; nothing written");
  }
}

uint64_t PictureFileBytesAtMost(uint32_t width, uint32_t height, uint16_t bitCount) {
  // A BMP row is padded to 4 bytes; a PNG row has a filter byte, and zlib
  // adds a few bytes per 64 KB when it cannot compress. A kilobyte covers
  // the headers of either.
  constexpr uint64_t kHeaderBytes = 1024;
  const uint64_t row = (uint64_t{width} * bitCount + 7) / 8 + 4;
  const uint64_t pixels = row * height;
  return kHeaderBytes + pixels + pixels / 8192;
}
