/*
 * Picks a command by the leading words of the arguments and runs it. RunTool answers version and
 * help requests itself, looks the command up in kCommands, parses the remaining arguments with
 * that command's own option tables, and calls its run function. Commands report failure by
 * throwing; the handlers at the end turn each exception into a message on err and an exit status.
 */
#include "cli/run_tool.h"

#include <array>
#include <exception>
#include <new>
#include <vector>

#include "cli/command.h"
#include "cli/driver_file_version.h"
#include "cli/settings/settings_file.h"
#include "media/common/tool_error.h"

namespace {

constexpr int kExitBadInput = 1;
constexpr int kExitBadUsage = 2;
constexpr int kExitCancelled = 3;

// The order here is the order of the printed command list. The array size is written out, so it
// has to grow with a new entry.
const std::array<const Command*, 11> kCommands = {
    &kEncodeCommand, &kDecodeCommand, &kInfoCommand,      &kRepairCommand, &kFrameEncodeCommand, &kFrameDecodeCommand,
    &kPlayCommand,   &kSetupCommand,  &kConfigureCommand, &kAboutCommand,  &kDemoCommand};

// The command whose one or two words begin the arguments; `words` says how many.
const Command* FindCommand(std::span<const std::string> args, size_t& words) {
  // A two-word name is split at its space: "frame encode" matches the arguments "frame" and
  // "encode". The comma in the return statements sets words first and then yields the command;
  // words stays untouched when nothing matches.
  for (const Command* command : kCommands) {
    const std::string_view name = command->name;
    const size_t space = name.find(' ');
    if (space == std::string_view::npos) {
      if (!args.empty() && args[0] == name) return words = 1, command;
    } else if (args.size() >= 2 && args[0] == name.substr(0, space) && args[1] == name.substr(space + 1)) {
      return words = 2, command;
    }
  }
  return nullptr;
}

// "frame" names the group of "frame encode" and "frame decode".
bool IsCommandGroup(std::string_view word) {
  for (const Command* command : kCommands) {
    const std::string_view name = command->name;
    // For "frame" the character at index 5 of "frame encode" must be a space, so "fram" is no
    // group. The size test comes first, to keep that index inside the name.
    if (name.size() > word.size() && name.rfind(word, 0) == 0 && name[word.size()] == ' ') return true;
  }
  return false;
}

// The commands whose name begins with `group` ("" for all).
void PrintCommandList(std::ostream& out, std::string_view group) {
  out << "Commands:\n";
  for (const Command* command : kCommands) {
    // rfind from position 0 tries only the start of the name, which makes it a prefix test; an
    // empty group matches every name.
    if (command->name.rfind(group, 0) != 0) continue;
    out << "  vavirave " << command->usage << "\n      " << command->summary << "\n";
  }
}

void PrintToolHelp(std::ostream& out) {
  out << "vavirave: make, decode, inspect, repair and play zyuv AVI files through the VAVIRAVE driver,\n"
         "and set the driver up.\n\n"
         "Usage: vavirave COMMAND [OPTIONS] [OPERANDS]\n\n";
  PrintCommandList(out, "");
  out << "\n'vavirave help COMMAND' (or 'vavirave COMMAND --help') tells more about one command;\n"
         "'vavirave --version' prints the version. 'man vavirave' has it all.\n"
         "Exit status: 0 done, 1 bad input, 2 bad usage, 3 a dialog cancelled or not shown\n"
         "(nothing changed).\n";
}

void PrintCommandHelp(std::ostream& out, const Command& command) {
  out << "Usage: vavirave " << command.usage << "\n\n" << command.summary << "\n\n" << command.details;
}

// Returns the status as well as printing, so that callers can end with a single return. An empty
// usage means that no command is known yet, and the general line is shown.
int BadUsage(std::ostream& err, const std::string& message, std::string_view usage) {
  err << "vavirave: " << message << "\n";
  if (usage.empty()) {
    err << "Usage: vavirave COMMAND [OPTIONS] [OPERANDS]; 'vavirave --help' lists the commands\n";
  } else {
    err << "Usage: vavirave " << usage << "\n";
  }
  return kExitBadUsage;
}

}  // namespace

int RunTool(std::span<const std::string> args, std::ostream& out, std::ostream& err, bool errIsTerminal,
            bool userAtTerminal, std::istream* in, bool outIsTerminal) {
  if (args.empty()) return BadUsage(err, "no command given", "");
  if (args[0] == "--version" || args[0] == "-V") {
    // This runs outside the command's try block below, so a ToolError about the version needs its
    // own handler.
    try {
      out << "vavirave " << DriverFileVersion() << "\n";
      return 0;
    } catch (const ToolError& error) {
      err << "vavirave: " << error.what() << "\n";
      return kExitBadInput;
    }
  }
  if (args[0] == "--help" || args[0] == "-h" || (args[0] == "help" && args.size() == 1)) {
    PrintToolHelp(out);
    return 0;
  }
  // "help CMD" is "CMD --help".
  if (args[0] == "help") {
    // "help frame encode" becomes "frame encode --help". Each round drops one leading "help", so
    // the recursion ends: "help help" turns into "help --help", then "--help --help", which prints
    // the tool's help.
    std::vector<std::string> asked(args.begin() + 1, args.end());
    asked.push_back("--help");
    return RunTool(asked, out, err, errIsTerminal, userAtTerminal, in, outIsTerminal);
  }
  size_t words = 0;
  const Command* command = FindCommand(args, words);
  if (command == nullptr) {
    // A lone "-" is not taken for an option and is reported as an unknown command.
    if (args[0].size() > 1 && args[0][0] == '-') return BadUsage(err, "unknown option '" + args[0] + "'", "");
    if (!IsCommandGroup(args[0])) return BadUsage(err, "unknown command '" + args[0] + "'", "");
    // Asked-for help goes to out with status 0; the bare group name below gets the same list on
    // err with status 2. "help frame" arrives here too, as "frame --help".
    if (args.size() > 1 && (args[1] == "--help" || args[1] == "-h")) {
      PrintCommandList(out, args[0]);
      return 0;
    }
    if (args.size() == 1) {
      // The group's own commands are what the user is looking for.
      err << "vavirave: '" << args[0] << "' needs a subcommand\n";
      PrintCommandList(err, args[0]);
      return kExitBadUsage;
    }
    return BadUsage(err, "unknown command '" + args[0] + " " + args[1] + "'", "");
  }
  // Handlers are tried from the top, so std::exception, a base of std::bad_alloc, must stay last.
  try {
    // Only what follows the command's one or two words is parsed.
    const CommandLine line = ParseCommandLine(args.subspan(words), command->valuedOptions, command->flagOptions);
    if (line.help) {
      PrintCommandHelp(out, *command);
      return 0;
    }
    ToolStreams streams{out, err, errIsTerminal, userAtTerminal, in, outIsTerminal, ""};
    // Only a note: the command still runs. It comes after the help exit, so that help text is
    // printed without it.
    NoteUnusableSettingsFile(err);
    command->run(line, streams);
    return 0;
  } catch (const DialogCancelled& error) {
    err << "vavirave: " << error.what() << "\n";
    return kExitCancelled;
  } catch (const UsageError& error) {
    return BadUsage(err, error.what(), command->usage);
  } catch (const ToolError& error) {
    err << "vavirave: " << error.what() << "\n";
    return kExitBadInput;
  } catch (const std::bad_alloc&) {
    err << "vavirave: out of memory\n";
    return kExitBadInput;
  } catch (const std::exception& error) {
    // Whatever else the system refuses (a thread, a file operation) still
    // ends the run with one line rather than an abort.
    err << "vavirave: " << error.what() << "\n";
    return kExitBadInput;
  }
}
