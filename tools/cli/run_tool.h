// The whole command line of the tool, as main hands it over. Returns the
// exit status: 0 done, 1 bad input, 2 bad usage. Progress lines are drawn
// on `err` only when it is a terminal.
#pragma once

#include <ostream>
#include <span>
#include <string>

int RunTool(std::span<const std::string> args, std::ostream& out, std::ostream& err, bool errIsTerminal = false);
