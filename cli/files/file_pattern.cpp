/*
 * Finds the one printf-style frame number in a file name and later puts an actual number in its
 * place. ParseFilePattern stops at each '%' and lets FieldAt measure what follows; a field that
 * ends in 'd' is either taken or refused with UsageError, and any other '%' stays part of the
 * name. The text on both sides of the field is kept in a FilePattern, which PatternFileName joins
 * again around the padded number.
 */
#include "cli/files/file_pattern.h"

#include <cctype>
#include <climits>
#include <string_view>

#include "media/common/tool_error.h"

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A printf number field at `at`: its length (0 when the '%' starts none and
// is part of the name), with the width and padding of the forms taken.
struct Field {
  size_t length = 0;
  bool taken = false;  // "%d", "%Nd" or "%0Nd"
  unsigned width = 0;
  char fill = ' ';
};

Field FieldAt(const std::string& text, size_t at) {
  constexpr std::string_view kFlags = "-+ #'0";
  constexpr std::string_view kLengths = "hlLqjzt";
  size_t i = at + 1;
  const size_t flagsStart = i;
  while (i < text.size() && kFlags.find(text[i]) != std::string_view::npos) ++i;
  const std::string_view flags(text.data() + flagsStart, i - flagsStart);
  const size_t widthStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::string width = text.substr(widthStart, i - widthStart);
  bool precision = false;
  if (i < text.size() && text[i] == '.') {
    precision = true;
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  const size_t lengthStart = i;
  while (i < text.size() && kLengths.find(text[i]) != std::string_view::npos) ++i;
  // "50%off.bmp" ends here: 'o' is no flag, digit, length or 'd', so the length is 0 and the '%'
  // stays literal.
  if (i >= text.size() || text[i] != 'd') return {};
  Field field;
  field.length = i + 1 - at;
  // At most three width digits reach std::stoul, so it cannot overflow. "%-4d" is not taken but
  // keeps its length, which lets the error quote it.
  field.taken = (flags.empty() || flags == "0") && !precision && lengthStart == i && width.size() <= 3;
  if (field.taken && !width.empty()) field.width = static_cast<unsigned>(std::stoul(width));
  field.taken = field.taken && field.width <= NAME_MAX;
  field.fill = flags == "0" ? '0' : ' ';
  return field;
}

}  // namespace

std::optional<FilePattern> ParseFilePattern(const std::string& text) {
  std::optional<FilePattern> pattern;
  // In "a%%d.png" the first '%' starts no field and the second does, so `before` becomes "a%".
  for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
    const Field field = FieldAt(text, at);
    if (field.length == 0) continue;
    const std::string form = text.substr(at, field.length);
    if (!field.taken) {
      throw UsageError("'" + text +
                       "': the frame number is written %d, %Nd (padded with spaces) or %0Nd (with "
                       "zeros) with N up to " +
                       std::to_string(NAME_MAX) + ", not " + form);
    }
    if (pattern) throw UsageError("'" + text + "' holds two frame numbers; one %d is the frame number");
    pattern = FilePattern{text.substr(0, at), text.substr(at + field.length), field.width, field.fill};
  }
  return pattern;
}

std::string PatternFileName(const FilePattern& pattern, size_t number) {
  std::string digits = std::to_string(number);
  // With 4 digits and fill '0', 7 becomes "0007", while 12345 keeps all five digits.
  if (digits.size() < pattern.digits) digits.insert(0, pattern.digits - digits.size(), pattern.fill);
  return pattern.before + digits + pattern.after;
}
