// The draw arbiter's record: which draw instance owns the board's overlay.
#pragma once

#include <cstdint>

namespace machine {

struct ArbiterRecord {
  uint32_t drawInstance = 0;  // 0: nobody owns the overlay
  uint16_t lastWindow = 0;    // the window of the last AR_SetDrawInstance
};

}  // namespace machine
