// The two kinds of failure the tool reports: bad input (exit status 1) and
// bad usage (exit status 2). Messages are one line a person can act on.
#pragma once

#include <stdexcept>
#include <string>

// "<file>: <reason>", the file named so the user knows which input to fix.
class ToolError : public std::runtime_error {
 public:
  ToolError(const std::string& file, const std::string& reason) : std::runtime_error(file + ": " + reason) {}
};

// A frame that cannot be read or decoded: the input is intact only up to
// it, and the frames before it are worth keeping.
class DamagedFrame : public ToolError {
 public:
  DamagedFrame(const std::string& path, const std::string& why) : ToolError(path, why), file(path), reason(why) {}
  std::string file;
  std::string reason;
};

// What is wrong with some bytes, before anyone knows which file held them;
// the loader that read the file turns it into a ToolError.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The command line itself is wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A dialog was cancelled, or could not be shown because nobody can answer
// it: nothing was changed.
class DialogCancelled : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
