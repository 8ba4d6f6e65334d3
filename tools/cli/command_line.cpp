/*
 * Sorts arguments into operands, flags and valued options, using the name lists each caller passes
 * in. Bad usage is reported by throwing UsageError, and the helpers then check what was collected:
 * number ranges, the thread count and the number of operands.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <thread>

#include "common/tool_error.h"

std::optional<std::string> CommandLine::Option(std::string_view name) const {
  const auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  return found->second;
}

// The reference points into `options`, so it must not outlive this CommandLine.
const std::string& CommandLine::RequiredOption(std::string_view name) const {
  const auto found = options.find(name);
  if (found == options.end()) throw UsageError("missing --" + std::string(name));
  return found->second;
}

CommandLine ParseCommandLine(std::span<const std::string> args, std::span<const std::string_view> valued,
                             std::span<const std::string_view> flags) {
  CommandLine line;
  bool onlyOperands = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is too short to be an option and counts as an operand; after "--" everything
    // does.
    if (onlyOperands || arg.size() < 2 || arg[0] != '-') {
      line.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyOperands = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      line.help = true;
      continue;
    }
    // "-o OUT" is "--output OUT", for the commands that have one.
    const bool shortOutput = arg == "-o" && std::find(valued.begin(), valued.end(), "output") != valued.end();
    if (arg.rfind("--", 0) != 0 && !shortOutput) throw UsageError("unknown option " + arg);
    const size_t equals = shortOutput ? std::string::npos : arg.find('=');
    // For "--threads=4" the equals sign is at 9, so 7 characters from position 2 give "threads".
    const std::string name =
        shortOutput ? "output" : arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
      if (equals != std::string::npos) throw UsageError("--" + name + " takes no value");
      line.flags.insert(name);
      continue;
    }
    if (std::find(valued.begin(), valued.end(), name) == valued.end()) throw UsageError("unknown option --" + name);
    if (equals != std::string::npos) {
      // A repeated option overwrites the earlier value.
      line.options[name] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken as the value even when it starts with a dash.
      line.options[name] = args[++i];
    } else {
      throw UsageError("--" + name + " needs a value");
    }
  }
  return line;
}

uint32_t ParseNumberOption(std::string_view name, std::string_view text, uint32_t min, uint32_t max) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so "4x" fails the end check; a
  // number too big for 32 bits sets `error`.
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    throw UsageError("--" + std::string(name) + " takes a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not '" + std::string(text) + "'");
  }
  return value;
}

unsigned ThreadsOption(const CommandLine& line) {
  constexpr uint32_t kMaxThreads = 256;
  const std::optional<std::string> text = line.Option("threads");
  if (text) return ParseNumberOption("threads", *text, 1, kMaxThreads);
  // hardware_concurrency may return 0 when the count is unknown, which becomes 1 here.
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

void ExpectOperands(const CommandLine& line, size_t count) {
  if (line.operands.size() < count) throw UsageError("missing operand");
  if (line.operands.size() > count) throw UsageError("unexpected operand '" + line.operands[count] + "'");
}
