/*
 * Turns the words after a subcommand into operands, flags and option values, checked against the
 * names that subcommand accepts. ParseCommandLine walks the words once from left to right and
 * hands those with a single dash to ParseShortOptions, which shares its index so that a value
 * taken from the next word is not read again. Short letters are stored under their long names, so
 * Option and Flag need to know one spelling. The helpers at the end check values and operand
 * counts after parsing.
 */
#include "cli/command_line/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "media/common/tool_error.h"

namespace {

struct ShortOption {
  char letter;
  std::string_view name;
};

// The letters of the options most used; each stands for its long name in
// the commands that have that option.
constexpr std::array<ShortOption, 4> kShortOptions = {
    {{'o', "output"}, {'f', "force"}, {'q', "quiet"}, {'t', "threads"}}};

bool Names(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The long name of `letter` in this command, or empty.
std::string_view LongNameOf(char letter, std::span<const std::string_view> valued,
                            std::span<const std::string_view> flags) {
  for (const ShortOption& option : kShortOptions) {
    // A letter counts only where the command has the long option, so -t is unknown to a command
    // without "threads".
    if (option.letter == letter && (Names(valued, option.name) || Names(flags, option.name))) return option.name;
  }
  return {};
}

// One word of short options: "-q", "-fq", "-t4", "-o OUT", "-oOUT".
void ParseShortOptions(CommandLine& line, std::span<const std::string> args, size_t& i,
                       std::span<const std::string_view> valued, std::span<const std::string_view> flags) {
  const std::string& arg = args[i];
  for (size_t k = 1; k < arg.size(); ++k) {
    // Handled before the table, so -h works in every command without being declared.
    if (arg[k] == 'h') {
      line.help = true;
      continue;
    }
    const std::string_view name = LongNameOf(arg[k], valued, flags);
    if (name.empty()) throw UsageError("unknown option -" + std::string(1, arg[k]));
    if (Names(flags, name)) {
      line.flags.insert(std::string(name));
      continue;
    }
    // The rest of the word is the value, whatever letters it holds: "-fqoout" sets force and
    // quiet, then output to "out".
    if (k + 1 < arg.size()) {
      line.options[std::string(name)] = arg.substr(k + 1);
    } else if (i + 1 < args.size()) {
      // `i` is the caller's index, so this also skips the value there. The next word is taken even
      // if it begins with a dash.
      line.options[std::string(name)] = args[++i];
    } else {
      throw UsageError("-" + std::string(1, arg[k]) + " needs a value");
    }
    return;
  }
}

}  // namespace

std::optional<std::string> CommandLine::Option(std::string_view name) const {
  const auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  return found->second;
}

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
    // "-" alone names standard input or output.
    if (onlyOperands || arg.size() < 2 || arg[0] != '-') {
      line.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyOperands = true;
      continue;
    }
    if (arg == "--help") {
      line.help = true;
      continue;
    }
    if (arg[1] != '-') {
      ParseShortOptions(line, args, i, valued, flags);
      continue;
    }
    const size_t equals = arg.find('=');
    // Only the first '=' splits the word: in "--output=a=b" it is at 8, so the name is the 6
    // characters from 2 and the value is "a=b".
    const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    if (Names(flags, name)) {
      if (equals != std::string::npos) throw UsageError("--" + name + " takes no value");
      line.flags.insert(name);
      continue;
    }
    if (!Names(valued, name)) throw UsageError("unknown option --" + name);
    if (equals != std::string::npos) {
      // An option given twice keeps its last value, and "--name=" stores an empty one.
      line.options[name] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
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
  // from_chars stops at the first character that is no digit, so "12x" fails on `end`; "", "-1"
  // and numbers past 32 bits fail on `error`.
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
  // The default is held to the range the option accepts, so callers get 1 to 256 either way.
  return std::clamp(UsableProcessors(), 1u, kMaxThreads);
}

void ExpectOperands(const CommandLine& line, size_t count) {
  if (line.operands.size() < count) throw UsageError("missing operand");
  // The first surplus operand has index `count`, as operands are numbered from 0.
  if (line.operands.size() > count) throw UsageError("unexpected operand '" + line.operands[count] + "'");
}
