/*
 * Turns text options into a MachineDescription. ParseMachineSection walks the lines of an
 * initialisation file and passes each key and value of the [machine] section to
 * ApplyMachineOption, which can also be called directly for a single option. That function finds
 * the key in kMachineKeys and runs the entry's apply function, which parses, checks the range and
 * stores. Failure travels back as false, with the message put together on the way: the table gives
 * the expected form, the section parser the line number.
 */
#include "machine/machine_description.h"

#include <cctype>
#include <charconv>
#include <cstddef>

namespace machine {
namespace {

constexpr uint32_t kOneMegabyte = 0x100000;
constexpr uint32_t kWindowBytes = 0x4000;
// Small enough for the int16_t width and height of the display, so the casts in ParseScreen lose
// nothing.
constexpr int32_t kLargestScreenSide = 4096;

// The casts to unsigned char are needed because isspace is undefined for negative char values,
// which bytes above 127 can be.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Decimal, or hexadecimal after 0x; the whole text must be the number.
bool ParseNumber(std::string_view text, uint64_t& value) {
  int base = 10;
  // A bare "0x" is too short for this branch; it is read as decimal, stops at the x and is
  // refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return false;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // from_chars stops at the first character that is no digit, so "12a" succeeds there with end
  // short of the text; comparing end refuses it. A number too large for 64 bits comes back as an
  // error status.
  return status == std::errc{} && end == text.data() + text.size();
}

bool ParseDisplayMode(std::string_view text, DisplayMode& mode) {
  struct Name {
    std::string_view text;
    DisplayMode mode;
  };
  static constexpr Name kNames[] = {
      {"4", DisplayMode::Palette4}, {"8", DisplayMode::Palette8}, {"555", DisplayMode::Rgb555},
      {"565", DisplayMode::Rgb565}, {"664", DisplayMode::Rgb664}, {"24", DisplayMode::Rgb24},
      {"32", DisplayMode::Rgb32},
  };
  for (const Name& name : kNames) {
    if (text == name.text) {
      mode = name.mode;
      return true;
    }
  }
  return false;
}

// The window must be reachable the way the driver reaches it: below 1 MB as
// a whole real-mode segment (address / 16), at or above 1 MB through a mapping.
bool ValidMemoryAddress(uint64_t address) {
  if (address + kWindowBytes > uint64_t{1} << 32) return false;
  if (address >= kOneMegabyte) return true;
  return address % 16 == 0 && address + kWindowBytes <= kOneMegabyte;
}

bool ParseMemory(std::string_view text, uint64_t& address) {
  if (!text.empty() && (text.back() == 'M' || text.back() == 'm')) {
    text.remove_suffix(1);
    // The limit is tested before multiplying and keeps the product below 4 GB; "14M" becomes 14 *
    // 0x100000 = 0xE00000.
    if (!ParseNumber(text, address) || address >= 4096) return false;
    address *= kOneMegabyte;
    return true;
  }
  return ParseNumber(text, address);
}

bool ParseScreen(std::string_view text, int16_t& width, int16_t& height) {
  // The split is at the first x, so the width has to be decimal: "0x280x480" splits into "0" and
  // "280x480" and fails. The height may be hexadecimal, as in "640x0x1E0".
  const size_t cross = text.find_first_of("xX");
  uint64_t w = 0;
  uint64_t h = 0;
  if (cross == std::string_view::npos || !ParseNumber(text.substr(0, cross), w) ||
      !ParseNumber(text.substr(cross + 1), h))
    return false;
  if (w == 0 || h == 0 || w > kLargestScreenSide || h > kLargestScreenSide) return false;
  width = static_cast<int16_t>(w);
  height = static_cast<int16_t>(h);
  return true;
}

// A number up to `largest`, stored in a field of its own width.
template <typename Field>
bool ApplyNumber(std::string_view text, uint64_t largest, Field& field) {
  uint64_t number = 0;
  // The range is checked on the full 64-bit number, before narrowing: 266 cast to the 8-bit
  // interrupt field would turn into 10 and look valid.
  if (!ParseNumber(text, number) || number > largest) return false;
  field = static_cast<Field>(number);
  return true;
}

bool ApplyBoard(MachineDescription& d, std::string_view value) {
  if (EqualsIgnoringCase(value, "present")) {
    d.board.present = true;
  } else if (EqualsIgnoringCase(value, "absent")) {
    d.board.present = false;
  } else {
    return false;
  }
  return true;
}

bool ApplyMemory(MachineDescription& d, std::string_view value) {
  uint64_t address = 0;
  if (!ParseMemory(value, address) || !ValidMemoryAddress(address)) return false;
  d.board.memoryAddress = static_cast<uint32_t>(address);
  return true;
}

// A key of the section: how its value is applied (false when the value
// cannot be), and what the message says the value should have been.
struct MachineKey {
  std::string_view name;
  // Must leave the description untouched when it returns false, since ApplyMachineOption passes
  // its caller's record straight in and undoes nothing.
  bool (*apply)(MachineDescription&, std::string_view value);
  const char* expected;
};

// To add a key, add a row: the parser and its messages both work from this table. The port stops
// at 0xFFFE because the data port, port + 1, must still fit in 16 bits.
constexpr MachineKey kMachineKeys[] = {
    {"board", ApplyBoard, "expected present or absent"},
    {"port", [](MachineDescription& d, std::string_view v) { return ApplyNumber(v, 0xFFFE, d.board.port); },
     "expected a port below 0xFFFF"},
    {"interrupt", [](MachineDescription& d, std::string_view v) { return ApplyNumber(v, 15, d.board.interrupt); },
     "expected an interrupt from 0 to 15"},
    {"memory", ApplyMemory, "expected a 16-byte aligned address below 0xF0000, or one at or above 1 MB"},
    {"latency",
     [](MachineDescription& d, std::string_view v) { return ApplyNumber(v, 1000000, d.board.statusLatency); },
     "expected a number of status reads up to 1000000"},
    {"display", [](MachineDescription& d, std::string_view v) { return ParseDisplayMode(v, d.display.mode); },
     "expected 4, 8, 555, 565, 664, 24 or 32"},
    {"screen",
     [](MachineDescription& d, std::string_view v) { return ParseScreen(v, d.display.width, d.display.height); },
     "expected WIDTHxHEIGHT, each from 1 to 4096"},
};

}  // namespace

bool ApplyMachineOption(MachineDescription& description, std::string_view key, std::string_view value,
                        std::string& error) {
  key = Trim(key);
  value = Trim(value);
  // Starts the message for both kinds of failure, for example "interrupt = 16: expected an
  // interrupt from 0 to 15".
  const std::string what = std::string(key) + " = " + std::string(value) + ": ";
  for (const MachineKey& known : kMachineKeys) {
    if (!EqualsIgnoringCase(key, known.name)) continue;
    if (known.apply(description, value)) return true;
    error = what + known.expected;
    return false;
  }
  error = what + "unknown key";
  return false;
}

bool ParseMachineSection(std::string_view text, MachineDescription& description, std::string& error) {
  // Works on a copy, so an error on a late line does not leave the earlier lines applied. Keys the
  // text does not mention keep the values the caller passed in.
  MachineDescription parsed = description;
  bool inSection = false;
  size_t lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // When no newline is left, end is npos and substr takes the rest, so the last line needs no
    // terminator. Trim also drops the carriage return of a CRLF file.
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before anything is skipped, so that blank lines, comments and other sections still
    // count in the reported number.
    ++lineNumber;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // The whole trimmed line must match, so text after the bracket makes it another section. A
      // later [machine] header switches reading on again.
      inSection = EqualsIgnoringCase(line, "[machine]");
      continue;
    }
    if (!inSection) continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      error = "line " + std::to_string(lineNumber) + ": expected key = value";
      return false;
    }
    std::string reason;
    if (!ApplyMachineOption(parsed, line.substr(0, equals), line.substr(equals + 1), reason)) {
      error = "line " + std::to_string(lineNumber) + ": " + reason;
      return false;
    }
  }
  description = parsed;
  return true;
}

}  // namespace machine
