/*
 * Installs the signal handling before any work starts, then runs the tool on the arguments after
 * the program name.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/interrupts.h"
#include "cli/run_tool.h"

int main(int argc, char** argv) {
  EndRunsCleanlyOnSignals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunTool(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1,
                 ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1);
}
