// Selectors, the DPMI services and stores through a far address, on the
// simulated PC: a store reaches memory only through a valid selector, within
// its limit, where the board's window backs it.
#include "platform/hosted/simulated_pc/machine_bridge.h"
#include "platform/hosted/win16_api.h"

namespace {
// A selector the simulated PC never hands out, so its template is unknown to
// it, as the module's own data segment is.
constexpr WORD kModuleDataSelector = 0x0FEF;
}  // namespace

WORD DataSegmentSelector() { return kModuleDataSelector; }

UINT AllocSelector(UINT templateSelector) { return machine::AllocSelector(hosted::CurrentMachine(), templateSelector); }
UINT SetSelectorBase(UINT selector, DWORD base) {
  return machine::SetSelectorBase(hosted::CurrentMachine(), selector, base);
}
UINT FreeSelector(UINT selector) { return machine::FreeSelector(hosted::CurrentMachine(), selector); }

BOOL DpmiSegmentToDescriptor(WORD segment, WORD* selector) {
  const machine::DpmiResult result = machine::DpmiSegmentToDescriptor(hosted::CurrentMachine(), segment);
  if (result.ok) *selector = static_cast<WORD>(result.value);
  return result.ok;
}

BOOL DpmiSetSegmentLimit(WORD selector, DWORD limit) {
  return machine::DpmiSetSegmentLimit(hosted::CurrentMachine(), selector, limit).ok;
}

BOOL DpmiMapPhysicalAddress(DWORD physical, DWORD bytes, DWORD* linear) {
  const machine::DpmiResult result = machine::DpmiMapPhysicalAddress(hosted::CurrentMachine(), physical, bytes);
  if (result.ok) *linear = result.value;
  return result.ok;
}

void StoreFarWord(FarAddress address, WORD value) {
  machine::WriteWindowWord(hosted::CurrentMachine(), address.selector, address.offset, value);
}

// A run's first stores are made one by one; when they reach the board, the
// rest, which go to the same addresses, go in bulk. When one does not, each
// later store is refused on its own, so that the faults are those of single
// stores.
void StoreFarWords(FarAddress address, const WORD* words, size_t count) {
  if (count == 0) return;
  machine::Machine& pc = hosted::CurrentMachine();
  if (machine::WriteWindowWord(pc, address.selector, address.offset, words[0])) {
    machine::WriteWindowWords(pc, address.selector, address.offset, words + 1, count - 1);
    return;
  }
  for (size_t i = 1; i < count; ++i) StoreFarWord(address, words[i]);
}

void StoreFarWordGroups(FarAddress address, const WORD* words, size_t count) {
  constexpr size_t kGroupWords = 4;
  const auto at = [&](size_t i) {
    return FarAddress{address.selector, static_cast<WORD>(address.offset + 2 * (i % kGroupWords))};
  };
  machine::Machine& pc = hosted::CurrentMachine();
  bool reached = true;
  size_t i = 0;
  for (; i < count && i < kGroupWords; ++i) {
    reached = machine::WriteWindowWord(pc, address.selector, at(i).offset, words[i]) && reached;
  }
  // Offsets that wrap within a group stay with single stores.
  const bool contiguous = address.offset <= 0xFFFF - 2 * (kGroupWords - 1);
  if (reached && contiguous) {
    machine::WriteWindowWordGroups(pc, address.selector, address.offset, words + i, count - i);
    return;
  }
  for (; i < count; ++i) StoreFarWord(at(i), words[i]);
}
