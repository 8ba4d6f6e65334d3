// Whole-file reads and crash-safe replacement for the hosted system's files.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A missing file reads as empty. One that is there but is not a regular
// file, is larger than the limit or cannot be read is not readable, says
// why, and must not be replaced as if it were empty.
struct FileContents {
  bool readable = true;
  std::string bytes;
  std::string problem;  // "is a FIFO, not a regular file"; empty when readable
};

// Never blocks (a FIFO or a device is not opened to be read) and never reads
// more than `limit` bytes, whatever the file claims.
FileContents ReadWholeFile(const std::string& path, size_t limit);

// Replaces the file with `bytes` through a temporary file in the same
// directory, synced and renamed over it: readers and a crash see either the
// old file or the new one, never a mixture. A symbolic link is followed, so
// its target is replaced and the link kept. False leaves the file as it was,
// with the reason in `failure`.
bool ReplaceWholeFile(const std::string& path, std::string_view bytes, std::string& failure);

// Read-modify-write under an exclusive lock (flock on the file's directory)
// that every process updating a file there takes, so that two saving at once
// lose neither's change. `change` is given what the file
// holds now and returns the new bytes, or nothing to leave the file alone.
// A file without any write permission is read-only, as the system's
// read-only attribute makes it, for every user. False when the file cannot
// be read, locked or replaced, or is read-only; it is then as it was, and
// `failure` says why.
using WholeFileChange = std::function<std::optional<std::string>(const std::string& bytes)>;
bool UpdateWholeFile(const std::string& path, size_t limit, const WholeFileChange& change, std::string& failure);

// For tests: called at each step of a replacement, so that a forked child
// can end itself there as a crash would.
enum class ReplaceStep {
  kTemporaryWritten,  // the new bytes are synced in the temporary file, not yet renamed
  kRenamed,           // the new file is in place, the directory not yet synced
};
using ReplaceStepHook = void (*)(ReplaceStep step);
void SetReplaceStepHook(ReplaceStepHook hook);
