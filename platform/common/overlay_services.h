// What the overlay code calls outside Windows itself, declared once for
// both platforms: the board's driver library, the draw arbiter, the display
// driver, the processor's ports and interrupt flag, selectors, DPMI and far
// stores. The hosted platform forwards them to the simulated PC; on Win32
// none of it exists and every call answers as a failure. Included by the
// platform's API header, after its types.
#pragma once

#include <cstddef>

// ---- The board driver library (RADIRAVA) -------------------------------------
// The library's single command entry; 0 is success.
WORD BoardDriverCall(DWORD boardHandle, WORD function, void* data);

// ---- The draw arbiter (ARDLL) -------------------------------------------------
// One record for the whole system: which draw instance owns the overlay (0: none).
DWORD AR_GetDrawInstance();
void AR_SetDrawInstance(DWORD instance, HWND window);
HWND AR_GetLastWindow();

// ---- The display driver (DISPLAY) ---------------------------------------------
// The physical colour of a logical one, also stored through `physical`;
// `device` is a 32-byte device record whose first word is 0.
DWORD ColorInfo(const void* device, DWORD colour, DWORD* physical);

// ---- The processor: port I/O and the interrupt flag ----------------------------
// A 16-bit access is the byte at the port, then the byte at port + 1.
BYTE PortIn8(WORD port);
WORD PortIn16(WORD port);
void PortOut8(WORD port, BYTE value);
void PortOut16(WORD port, WORD value);
void DisableInterrupts();  // cli
void EnableInterrupts();   // sti

// ---- Selectors, DPMI and far stores ----------------------------------------------
// The module's data segment, as AllocSelector's template.
WORD DataSegmentSelector();
UINT AllocSelector(UINT templateSelector);        // 0 on failure
UINT SetSelectorBase(UINT selector, DWORD base);  // the selector, 0 on failure
UINT FreeSelector(UINT selector);                 // 0 on success
// DPMI services through INT 31h: TRUE when they come back with the carry clear.
BOOL DpmiSegmentToDescriptor(WORD segment, WORD* selector);               // 0x0002
BOOL DpmiSetSegmentLimit(WORD selector, DWORD limit);                     // 0x0008
BOOL DpmiMapPhysicalAddress(DWORD physical, DWORD bytes, DWORD* linear);  // 0x0800

// A far address, selector:offset.
struct FarAddress {
  WORD selector;
  WORD offset;
};
// One 16-bit store through a far address.
void StoreFarWord(FarAddress address, WORD value);
// count 16-bit stores one after another, all through the same far address.
void StoreFarWords(FarAddress address, const WORD* words, size_t count);
// count 16-bit stores through the address plus 0, 2, 4 and 6 in turn, then
// from plus 0 again: groups of four words.
void StoreFarWordGroups(FarAddress address, const WORD* words, size_t count);
