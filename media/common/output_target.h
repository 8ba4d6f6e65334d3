// What an output's name stands for once its symbolic links are followed: a
// new file, a file to replace, or something that is written in place as a
// stream (a device, a FIFO) and never replaced by a file.
#pragma once

#include <sys/types.h>

#include <string>

enum class OutputTargetKind {
  Missing,  // nothing there: a new file is made under `name`
  Regular,  // a file, replaced as a whole
  Stream,   // a character device or a FIFO: written in place, nothing stored is lost
  Device,   // a block device: written in place over what it stores
  Folder,
  Socket,
};

struct OutputTarget {
  OutputTargetKind kind = OutputTargetKind::Missing;
  // The name the bytes go to: the output's own, or the one its links end at.
  std::string name;
  bool throughLink = false;  // the output's name is a symbolic link
  mode_t mode = 0;           // the file type, when there is a file
};

// Throws ToolError naming `path` when it cannot be looked at or its links
// go round.
OutputTarget FindOutputTarget(const std::string& path);

// Why `target` is never written (a folder, a socket), or "" when it may be.
std::string NeverWritten(const OutputTarget& target);

// "a FIFO", "a character device", "a folder"... for messages.
std::string FileKindName(mode_t mode);
