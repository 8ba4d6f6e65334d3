// The whole command line of the tool, as main hands it over. Returns the
// exit status: 0 done, 1 bad input, 2 bad usage.
#pragma once

#include <ostream>
#include <span>
#include <string>

int RunTool(std::span<const std::string> args, std::ostream& out, std::ostream& err);
