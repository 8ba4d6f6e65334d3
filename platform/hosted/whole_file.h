// Whole-file reads and crash-safe replacement for the hosted system's files.
#pragma once

#include <string>
#include <string_view>

// A missing file reads as empty; one that is there but cannot be read is
// not readable, and must not be replaced as if it were empty.
struct FileContents {
  bool readable = true;
  std::string bytes;
};

FileContents ReadWholeFile(const std::string& path);

// Replaces the file with `bytes` through a temporary file in the same
// directory, synced and renamed over it: readers and a crash see either the
// old file or the new one, never a mixture. A symbolic link is followed, so
// its target is replaced and the link kept. False leaves the file as it was.
bool ReplaceWholeFile(const std::string& path, std::string_view bytes);
