// A place where a file is damaged, and what is wrong there.
#pragma once

#include <cstdint>
#include <string>

struct AviProblem {
  uint64_t offset = 0;
  std::string reason;
};
