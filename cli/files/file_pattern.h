// File names with a frame number in them: "frame%d.png", "frame%04d.png".
#pragma once

#include <cstddef>
#include <optional>
#include <string>

struct FilePattern {
  std::string before;
  std::string after;
  unsigned digits = 0;  // the least number of digits, zero-padded; 0 for none
};

// The pattern in `text`, or nothing when it holds no "%d" / "%0Nd" (any
// other '%' is part of the name). Throws UsageError for two numbers.
std::optional<FilePattern> ParseFilePattern(const std::string& text);

std::string PatternFileName(const FilePattern& pattern, size_t number);
