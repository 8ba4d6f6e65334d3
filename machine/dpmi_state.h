// The descriptors and the linear address space that DPMI and the kernel's
// selector calls keep.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace machine {

struct Descriptor {
  uint32_t base = 0;      // linear address
  uint32_t limit = 0;     // last valid offset
  bool realMode = false;  // made by 0x0002: shared, and never to be freed
};

struct PhysicalMapping {
  uint32_t physical = 0;  // page-aligned
  uint32_t linear = 0;
  uint32_t size = 0;  // whole pages
};

struct Memory {
  std::map<uint16_t, Descriptor> selectors;
  std::map<uint16_t, uint16_t> realModeSelectors;  // segment -> selector
  std::vector<PhysicalMapping> mappings;
  uint16_t nextSelector = 0x1007;  // LDT, ring 3; numbers are never reused
  uint32_t nextLinear = 0x80000000;
};

}  // namespace machine
