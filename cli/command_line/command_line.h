// The options and operands of one subcommand, as GNU programs take them:
// "--name value", "--name=value" or, for flags, "--name"; the short forms
// "-o OUT" (or "-oOUT"), "-f", "-q", "-t N" (or "-tN") and clusters such as
// "-fq" for the commands that have --output, --force, --quiet, --threads;
// "--help" and "-h" ask for help; "--" ends the options, and "-" is an
// operand (standard input or output).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "session/worker_shape.h"

struct CommandLine {
  std::vector<std::string> operands;
  std::map<std::string, std::string, std::less<>> options;
  std::set<std::string, std::less<>> flags;
  bool help = false;

  std::optional<std::string> Option(std::string_view name) const;
  bool Flag(std::string_view name) const { return flags.count(name) != 0; }
  // The option's value; throws UsageError when it was not given.
  const std::string& RequiredOption(std::string_view name) const;
};

// `valued` names the options that take a value and `flags` those that take
// none; any other option is a usage error. Throws UsageError.
CommandLine ParseCommandLine(std::span<const std::string> args, std::span<const std::string_view> valued,
                             std::span<const std::string_view> flags = {});

// A whole decimal number from min to max; throws UsageError naming the option.
uint32_t ParseNumberOption(std::string_view name, std::string_view text, uint32_t min, uint32_t max);

// --threads: a whole number from 1 to 256, by default UsableProcessors().
unsigned ThreadsOption(const CommandLine& line);

// Throws UsageError unless there are exactly `count` operands.
void ExpectOperands(const CommandLine& line, size_t count);
