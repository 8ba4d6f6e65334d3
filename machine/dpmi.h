// Descriptors and the linear address space: the DPMI services 0x0002,
// 0x0008 and 0x0800 and the kernel's AllocSelector, SetSelectorBase and
// FreeSelector. Nothing but the board's frame-buffer window backs memory
// here; window_writes.h routes writes through a selector to it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/dpmi_state.h"

namespace machine {

struct Machine;

// DPMI errors, returned in AX with the carry set.
constexpr uint16_t kDpmiDescriptorUnavailable = 0x8011;
constexpr uint16_t kDpmiLinearMemoryUnavailable = 0x8012;
constexpr uint16_t kDpmiInvalidValue = 0x8021;
constexpr uint16_t kDpmiInvalidSelector = 0x8022;
constexpr uint16_t kDpmiInvalidLinearAddress = 0x8025;

struct DpmiResult {
  bool ok = false;     // carry clear
  uint32_t value = 0;  // the selector, or the linear address
  uint16_t error = 0;  // when !ok
};

// 0x0002: a selector for a real-mode segment (base segment * 16, limit
// 0xFFFF); the same selector for every request of one segment.
DpmiResult DpmiSegmentToDescriptor(Machine& machine, uint16_t segment);
// 0x0008: the limit of a selector.
DpmiResult DpmiSetSegmentLimit(Machine& machine, uint16_t selector, uint32_t limit);
// 0x0800: the linear address of size bytes at a physical address at or
// above 1 MB; one range mapped twice gives the same linear address.
DpmiResult DpmiMapPhysicalAddress(Machine& machine, uint32_t physical, uint32_t size);

// A new selector copying the template's descriptor; a template the machine
// does not know (the module's data segment) gives base 0, limit 0xFFFF.
// 0 on failure.
uint16_t AllocSelector(Machine& machine, uint16_t templateSelector);
// The selector on success, 0 on failure.
uint16_t SetSelectorBase(Machine& machine, uint16_t selector, uint32_t base);
// 0 on success, the selector on failure.
uint16_t FreeSelector(Machine& machine, uint16_t selector);

// Selectors from AllocSelector not yet freed: a count above 0 after a
// sequence ended is a leak.
size_t LiveSelectors(const Machine& machine);

// The physical address behind a linear one; false when nothing is mapped there.
bool LinearToPhysical(const Memory& memory, uint32_t linear, uint32_t& physical);

}  // namespace machine
