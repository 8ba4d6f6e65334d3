#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/interrupts.h"
#include "cli/run_tool.h"

int main(int argc, char** argv) {
  EndRunsCleanlyOnSignals();
  // Frames go through standard input and output in bulk: the streams buffer
  // on their own rather than through C's stdio.
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunTool(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1,
                 ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1, &std::cin, ::isatty(STDOUT_FILENO) == 1);
}
