// A subcommand of the tool: its name, what `--help` says, the options it
// takes, and the work. The work throws ToolError for bad input and
// UsageError for a bad command line; RunTool turns them into exit statuses.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "cli/command_line/command_line.h"

// Where a command speaks: results on `out`, notes, progress and errors on
// `err`. A progress line is drawn only when `err` is a terminal.
struct ToolStreams {
  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal = false;
  // Standard input and output are a terminal, on which the dialogs can be
  // shown and worked.
  bool userAtTerminal = false;
  // Standard input, for an input named "-"; null when there is none to read.
  std::istream* in = nullptr;
  // Standard output is a terminal: no place for video.
  bool outIsTerminal = false;
  // Where a batch of inputs stands ("file 2 of 5, "), to begin a progress
  // line with; empty for one input.
  std::string batchPlace;
};

struct Command {
  std::string_view name;     // one or two words: "demo", "frame encode"
  std::string_view usage;    // the synopsis after "vavirave "
  std::string_view summary;  // one line for the list of commands
  std::string_view details;  // the rest of its --help
  std::span<const std::string_view> valuedOptions;
  std::span<const std::string_view> flagOptions;
  void (*run)(const CommandLine& line, ToolStreams& streams);
};

extern const Command kEncodeCommand;
extern const Command kDecodeCommand;
extern const Command kInfoCommand;
extern const Command kRepairCommand;
extern const Command kFrameEncodeCommand;
extern const Command kFrameDecodeCommand;
extern const Command kDemoCommand;
extern const Command kPlayCommand;
extern const Command kSetupCommand;
extern const Command kConfigureCommand;
extern const Command kAboutCommand;
