// File names with a frame number in them: "frame%d.png", "frame%04d.png",
// "frame%4d.png" (padded with spaces, as printf pads).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

struct FilePattern {
  std::string before;
  std::string after;
  unsigned digits = 0;  // the least number of characters, padded with `fill`; 0 for none
  char fill = '0';
};

// The pattern in `text`, or nothing when it holds no "%d", "%Nd" or "%0Nd"
// (a '%' that starts no printf number is part of the name). Throws
// UsageError for two numbers, and for any other printf number ("%-d",
// "%+3d", "%.2d"), which would otherwise end up a literal name.
std::optional<FilePattern> ParseFilePattern(const std::string& text);

std::string PatternFileName(const FilePattern& pattern, size_t number);
