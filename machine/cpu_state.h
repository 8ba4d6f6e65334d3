// The processor's interrupt flag, and how often cli and sti changed it.
#pragma once

#include <cstdint>

namespace machine {

struct Cpu {
  bool interruptsEnabled = true;
  uint32_t interruptsDisabledCount = 0;  // cli executed
  uint32_t interruptsEnabledCount = 0;   // sti executed
};

}  // namespace machine
