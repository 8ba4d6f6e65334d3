#include "cli/files/file_pattern.h"

#include <cctype>

#include "media/common/tool_error.h"

namespace {

// The length of a number field at `at` ("%d", "%04d"), or 0.
size_t FieldLength(const std::string& text, size_t at, unsigned& digits) {
  size_t i = at + 1;
  digits = 0;
  if (i < text.size() && text[i] == '0') {
    ++i;
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '0') return 0;
    digits = static_cast<unsigned>(text[i] - '0');
    ++i;
  }
  return i < text.size() && text[i] == 'd' ? i + 1 - at : 0;
}

}  // namespace

std::optional<FilePattern> ParseFilePattern(const std::string& text) {
  std::optional<FilePattern> pattern;
  for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
    unsigned digits = 0;
    const size_t length = FieldLength(text, at, digits);
    if (length == 0) continue;
    if (pattern) throw UsageError("'" + text + "' holds two frame numbers; one %d is the frame number");
    pattern = FilePattern{text.substr(0, at), text.substr(at + length), digits};
  }
  return pattern;
}

std::string PatternFileName(const FilePattern& pattern, size_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < pattern.digits) digits.insert(0, pattern.digits - digits.size(), '0');
  return pattern.before + digits + pattern.after;
}
