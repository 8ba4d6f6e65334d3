// The whole command line of the tool, as main hands it over. Returns the
// exit status: 0 done, 1 bad input, 2 bad usage, 3 a dialog cancelled or
// not shown. Progress lines are drawn on `err` only when it is a terminal;
// dialogs are shown only when `userAtTerminal` says the person at the
// terminal can work them. `in` is standard input, for an input named "-"
// (none: such an input is refused); `outIsTerminal` says that video written
// to standard output would land on a terminal, where it is refused.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

int RunTool(std::span<const std::string> args, std::ostream& out, std::ostream& err, bool errIsTerminal = false,
            bool userAtTerminal = false, std::istream* in = nullptr, bool outIsTerminal = false);
