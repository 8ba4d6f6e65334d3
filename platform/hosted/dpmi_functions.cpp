// Selectors, the DPMI services and stores through a far address, on the
// simulated PC: a store reaches memory only through a valid selector, within
// its limit, where the board's window backs it.
#include "machine_bridge.h"
#include "win16_api.h"

namespace {
// A selector the simulated PC never hands out, so its template is unknown to
// it, as the module's own data segment is.
constexpr WORD kModuleDataSelector = 0x0FEF;
}  // namespace

WORD DataSegmentSelector() { return kModuleDataSelector; }

UINT AllocSelector(UINT templateSelector) {
  return machine::AllocSelector(hosted::CurrentMachine(), templateSelector);
}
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
  const machine::DpmiResult result =
      machine::DpmiMapPhysicalAddress(hosted::CurrentMachine(), physical, bytes);
  if (result.ok) *linear = result.value;
  return result.ok;
}

void StoreFarWord(FarAddress address, WORD value) {
  machine::WriteWindowWord(hosted::CurrentMachine(), address.selector, address.offset, value);
}
