// The display driver's calls on the machine's screen: ColorInfo, and the
// screen's system metrics.
#pragma once

#include <cstdint>

namespace machine {

struct Machine;

// The display driver's ColorInfo: the physical colour of a logical colour,
// also stored through physical when it is not null.
uint32_t ColorInfo(const Machine& machine, uint32_t colour, uint32_t* physical);

constexpr int16_t SM_CXSCREEN = 0;
constexpr int16_t SM_CYSCREEN = 1;
int16_t GetSystemMetrics(const Machine& machine, int16_t index);

}  // namespace machine
