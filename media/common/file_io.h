// Whole-file reading, and output files that appear under their name only
// when complete: bytes go to a temporary file in the same folder, which is
// put in place at the end. A failed or interrupted run leaves no
// half-written file under the output's name, and no temporary file. An
// output that is a device or a FIFO (or a link to one) is written in place,
// as a stream, and never replaced.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Throws ToolError naming the path and the system's reason, and for
// anything but a regular file: a FIFO or a device is never read whole.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// Opens a regular file to be read, without blocking on a FIFO or a device
// in its place, and gives its descriptor and size. Throws ToolError naming
// the path, saying what it is when it is not a regular file.
int OpenRegularFile(const std::string& path, uint64_t& size);

// The first `count` bytes of a regular file (fewer when it is shorter);
// nothing when it is not a regular file or cannot be read.
std::vector<uint8_t> ReadFileStart(const std::string& path, size_t count);

// Whether the output goes back to bytes written before (size fields known
// only at the end), which a FIFO or a terminal cannot take.
enum class OutputAccess { Forward, GoesBack };

// Throws ToolError naming `path` when it is a FIFO (or a link to one): for
// an output that goes back, refused before anything else is written.
void ExpectGoingBack(const std::string& path);

// Marks `path` as an output that must be new (the user did not say --force):
// its commit then never replaces a file, not even one that another program
// made at that name while this run was writing. `mustBeNew` false lifts it.
void ExpectNewOutput(const std::string& path, bool mustBeNew);

class OutputFile {
 public:
  // Creates the temporary file beside `path` (beside the file a link names),
  // or opens the device or FIFO `path` stands for; throws ToolError if it
  // cannot, and for a stream that cannot take `access`.
  explicit OutputFile(std::string path, OutputAccess access = OutputAccess::Forward);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless Commit succeeded.
  ~OutputFile();

  void Write(std::span<const uint8_t> bytes);
  // Overwrites bytes already written (size fields known only at the end);
  // only for an output made with OutputAccess::GoesBack.
  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
  uint64_t Position() const { return position_; }
  // Makes the file appear under its name (a stream: writes out the rest);
  // throws ToolError on failure, and when the output must be new and a file
  // has appeared there meanwhile (that file is left as it is).
  void Commit();

  const std::string& path() const { return path_; }

 private:
  void Flush();
  // Writes what is pending, then `more`, and empties the pending bytes.
  void WriteOut(std::span<const uint8_t> more);
  [[noreturn]] void Fail(const char* what) const;
  void OpenInPlace(const std::string& name, mode_t mode, OutputAccess access);
  void CreateTemporary();

  std::string path_;
  // The file that is replaced: `path_`, or the one its links name.
  std::string replaced_;
  std::string temporaryPath_;  // empty for an output written in place
  int descriptor_ = -1;
  uint64_t position_ = 0;
  std::vector<uint8_t> pending_;
};

void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

// For an interrupted run, from the thread that ends the process: removes
// every temporary file and returns the names they were for. No output file
// is created or committed after it, so that nothing appears once the
// interruption is reported.
std::vector<std::string> AbandonPendingOutputs();

// Whether `name` ends in `extension` (".avi"), in any case.
bool HasExtension(std::string_view name, std::string_view extension);
