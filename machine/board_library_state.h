// What the board's driver library keeps between calls: the handles it gave.
#pragma once

#include <cstdint>
#include <vector>

namespace machine {

struct BoardLibrary {
  std::vector<uint32_t> openHandles;  // handles given by function 1 and not yet closed
  uint32_t nextHandle = 0x4B520001;
};

}  // namespace machine
