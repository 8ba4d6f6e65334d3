/*
 * Keeps the table of selectors and the list of physical ranges mapped into linear space. A caller
 * typically maps a physical range, allocates a selector, sets its base to the linear address
 * returned and adjusts its limit; LinearToPhysical later walks the mappings the other way. The
 * service calls first ask whether a failure is injected, so such a failure leaves the tables as
 * they were. Real-mode selectors are shared and stay in the table, while those from AllocSelector
 * belong to the caller until FreeSelector.
 */
#include "machine/dpmi.h"

#include <algorithm>

#include "machine/machine_state.h"

namespace machine {
namespace {

constexpr uint32_t kOneMegabyte = 0x100000;
constexpr uint32_t kPageBytes = 0x1000;
constexpr uint32_t kSegmentLimit = 0xFFFF;
// Real-mode addresses, up to the high memory area, are their own physical addresses.
constexpr uint32_t kRealModeTop = kOneMegabyte + 0x10000;

DpmiResult Failure(uint16_t error) { return {false, 0, error}; }

uint16_t NewSelector(Machine& machine, const Descriptor& descriptor) {
  const uint16_t selector = machine.memory.nextSelector;
  // A step of 8 keeps the low three bits, which hold the table and privilege level: 0x1007 is
  // followed by 0x100F.
  machine.memory.nextSelector = static_cast<uint16_t>(selector + 8);
  machine.memory.selectors[selector] = descriptor;
  return selector;
}

// Reports an unknown selector itself, so callers only return their own error. The pointer stays
// valid while other selectors are added, but not once its own entry is erased.
Descriptor* Find(Machine& machine, uint16_t selector) {
  const auto found = machine.memory.selectors.find(selector);
  if (found != machine.memory.selectors.end()) return &found->second;
  Report(machine.faults, FaultKind::SelectorUnknown, selector);
  return nullptr;
}

}  // namespace

DpmiResult DpmiSegmentToDescriptor(Machine& machine, uint16_t segment) {
  if (ShouldFail(machine.failures, Service::DpmiSegmentToDescriptor)) return Failure(kDpmiDescriptorUnavailable);
  const auto known = machine.memory.realModeSelectors.find(segment);
  if (known != machine.memory.realModeSelectors.end()) return {true, known->second, 0};
  // The segment is widened before the shift to keep its top bits: 0xA000 gives base 0xA0000.
  const uint16_t selector = NewSelector(machine, {uint32_t{segment} << 4, kSegmentLimit, true});
  machine.memory.realModeSelectors[segment] = selector;
  return {true, selector, 0};
}

DpmiResult DpmiSetSegmentLimit(Machine& machine, uint16_t selector, uint32_t limit) {
  if (ShouldFail(machine.failures, Service::DpmiSetSegmentLimit)) return Failure(kDpmiInvalidLinearAddress);
  Descriptor* descriptor = Find(machine, selector);
  if (descriptor == nullptr) return Failure(kDpmiInvalidSelector);
  // Beyond 1 MB the limit is page-granular: its low 12 bits must all be set.
  if (limit >= kOneMegabyte && (limit & (kPageBytes - 1)) != kPageBytes - 1) return Failure(kDpmiInvalidValue);
  // Reached only with a limit a descriptor can express: 0x1FFFFF passes, 0x200000 does not. A
  // refused limit leaves the old one in force.
  descriptor->limit = limit;
  return {true, selector, 0};
}

DpmiResult DpmiMapPhysicalAddress(Machine& machine, uint32_t physical, uint32_t size) {
  if (ShouldFail(machine.failures, Service::DpmiMapPhysicalAddress)) return Failure(kDpmiLinearMemoryUnavailable);
  // The sum is formed in 64 bits, so a range running past 4 GB is refused instead of wrapping,
  // while one that ends exactly there is allowed.
  if (physical < kOneMegabyte || size == 0 || uint64_t{physical} + size > uint64_t{1} << 32)
    return Failure(kDpmiInvalidValue);
  // Mappings cover whole pages, so the start is rounded down and the end up. Physical 0x10000800
  // with size 0x1000 touches two pages, from 0x10000000 to 0x10002000. The end needs 64 bits
  // because it can be 4 GB itself.
  const uint32_t first = physical & ~(kPageBytes - 1);
  const uint64_t end = (uint64_t{physical} + size + kPageBytes - 1) & ~uint64_t{kPageBytes - 1};
  for (const PhysicalMapping& mapping : machine.memory.mappings) {
    // An earlier mapping is reused only if it holds the whole range; a partial overlap gets a new
    // one.
    if (first >= mapping.physical && end <= uint64_t{mapping.physical} + mapping.size)
      return {true, mapping.linear + (physical - mapping.physical), 0};
  }
  // Despite the name this is a byte count, a multiple of 0x1000.
  const auto pages = static_cast<uint32_t>(end - first);
  if (uint64_t{machine.memory.nextLinear} + pages > uint64_t{1} << 32) return Failure(kDpmiLinearMemoryUnavailable);
  machine.memory.mappings.push_back({first, machine.memory.nextLinear, pages});
  machine.memory.nextLinear += pages;
  // Adds back the offset within the page that rounding removed, 0x800 in the example above.
  return {true, machine.memory.mappings.back().linear + (physical - first), 0};
}

uint16_t AllocSelector(Machine& machine, uint16_t templateSelector) {
  if (ShouldFail(machine.failures, Service::AllocSelector)) return 0;
  // Looked up directly instead of through Find, since an unknown template is allowed and must not
  // be reported as a fault.
  const auto known = machine.memory.selectors.find(templateSelector);
  Descriptor descriptor{0, kSegmentLimit, false};
  // The copy is never marked real-mode, even if its template is, so it can be freed.
  if (known != machine.memory.selectors.end()) descriptor = {known->second.base, known->second.limit, false};
  return NewSelector(machine, descriptor);
}

uint16_t SetSelectorBase(Machine& machine, uint16_t selector, uint32_t base) {
  if (ShouldFail(machine.failures, Service::SetSelectorBase)) return 0;
  Descriptor* descriptor = Find(machine, selector);
  if (descriptor == nullptr) return 0;
  descriptor->base = base;
  return selector;
}

uint16_t FreeSelector(Machine& machine, uint16_t selector) {
  if (ShouldFail(machine.failures, Service::FreeSelector)) return selector;
  const Descriptor* descriptor = Find(machine, selector);
  if (descriptor == nullptr) return selector;
  // Erasing a shared selector would leave realModeSelectors handing out a number that has no
  // descriptor.
  if (descriptor->realMode) {
    Report(machine.faults, FaultKind::FreeRealModeSelector, selector);
    return selector;
  }
  machine.memory.selectors.erase(selector);
  return 0;
}

size_t LiveSelectors(const Machine& machine) {
  return static_cast<size_t>(std::count_if(machine.memory.selectors.begin(), machine.memory.selectors.end(),
                                           [](const auto& entry) { return !entry.second.realMode; }));
}

bool LinearToPhysical(const Memory& memory, uint32_t linear, uint32_t& physical) {
  if (linear < kRealModeTop) {
    physical = linear;
    return true;
  }
  for (const PhysicalMapping& mapping : memory.mappings) {
    // Testing the offset instead of linear + size avoids overflow for a mapping that ends at 4 GB;
    // the first comparison keeps the subtraction from wrapping.
    if (linear >= mapping.linear && linear - mapping.linear < mapping.size) {
      physical = mapping.physical + (linear - mapping.linear);
      return true;
    }
  }
  return false;
}

}  // namespace machine
