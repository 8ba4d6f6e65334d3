// Whole-file reading, and output files that appear under their name only
// when complete: bytes go to a temporary file in the same folder, which is
// put in place at the end. A failed or interrupted run leaves no
// half-written file under the output's name, and no temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Throws ToolError naming the path and the system's reason.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// Marks `path` as an output that must be new (the user did not say --force):
// its commit then never replaces a file, not even one that another program
// made at that name while this run was writing. `mustBeNew` false lifts it.
void ExpectNewOutput(const std::string& path, bool mustBeNew);

class OutputFile {
 public:
  // Creates the temporary file beside `path`; throws ToolError if it cannot.
  explicit OutputFile(std::string path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless Commit succeeded.
  ~OutputFile();

  void Write(std::span<const uint8_t> bytes);
  // Overwrites bytes already written (size fields known only at the end).
  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
  uint64_t Position() const { return position_; }
  // Makes the file appear under its name; throws ToolError on failure, and
  // when the output must be new and a file has appeared there meanwhile
  // (that file is left as it is).
  void Commit();

  const std::string& path() const { return path_; }

 private:
  void Flush();
  // Writes what is pending, then `more`, and empties the pending bytes.
  void WriteOut(std::span<const uint8_t> more);
  [[noreturn]] void Fail(const char* what) const;

  std::string path_;
  std::string temporaryPath_;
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
