// The arbiter, the display driver's ColorInfo, ports, selectors and DPMI
// where the overlay board does not exist (on Win32, and on the hosted system
// without the simulated PC): every call fails or does nothing, as it would
// on a PC without the card.
#include "platform/platform.h"

DWORD AR_GetDrawInstance() { return 0; }
void AR_SetDrawInstance(DWORD, HWND) {}
HWND AR_GetLastWindow() { return HWND{}; }

DWORD ColorInfo(const void*, DWORD colour, DWORD* physical) {
  if (physical != nullptr) *physical = colour;
  return colour;
}

// Ports nobody decodes read as all ones.
BYTE PortIn8(WORD) { return 0xFF; }
WORD PortIn16(WORD) { return 0xFFFF; }
void PortOut8(WORD, BYTE) {}
void PortOut16(WORD, WORD) {}
void DisableInterrupts() {}
void EnableInterrupts() {}

WORD DataSegmentSelector() { return 0; }
UINT AllocSelector(UINT) { return 0; }
UINT SetSelectorBase(UINT, DWORD) { return 0; }
UINT FreeSelector(UINT selector) { return selector; }
BOOL DpmiSegmentToDescriptor(WORD, WORD*) { return 0; }
BOOL DpmiSetSegmentLimit(WORD, DWORD) { return 0; }
BOOL DpmiMapPhysicalAddress(DWORD, DWORD, DWORD*) { return 0; }
void StoreFarWord(FarAddress, WORD) {}
void StoreFarWords(FarAddress, const WORD*, size_t) {}
void StoreFarWordGroups(FarAddress, const WORD*, size_t) {}
