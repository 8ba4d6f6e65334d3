// The Windows and Video for Windows interface on real Win32: the system's
// own headers and records (pointer-sized handles and driver ids, ICINFO with
// wide strings), plus the few calls the driver makes in their 16-bit shape.
#pragma once

#ifndef STRICT
#define STRICT
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

// The driver keeps its own local heap over its data segment (local_heap.h,
// with the 16-bit names); the process heap's calls of the same names stay
// out of sight so that the driver's calls cannot reach them. DRIVERPROC is
// the driver's entry, not the system's pointer type of that name.
#define LocalAlloc Win32ProcessLocalAlloc
#define LocalFree Win32ProcessLocalFree
#define DRIVERPROC Win32DriverProcPointer
#include <windows.h>
#include <mmsystem.h>
#include <vfw.h>
#include <winver.h>
#undef LocalAlloc
#undef LocalFree
#undef DRIVERPROC
#undef LMEM_FIXED
#undef LMEM_ZEROINIT
#undef LPTR

#include <cstddef>
#include <cstdint>
#include <cstring>

// A window handle carried in a message parameter: the whole parameter.
inline HWND HwndFromParam(LPARAM param) { return reinterpret_cast<HWND>(param); }
// A parameter counts as -1 when its low 32 bits are all set, so that a query
// sent as a 32-bit -1 and one sent as a full-width -1 both count.
constexpr bool ParamIsMinusOne(LPARAM param) { return (static_cast<uint64_t>(param) & 0xFFFFFFFFu) == 0xFFFFFFFFu; }

// Win32 has one flat address space: far copies are plain copies.
inline void hmemcpy(void* destination, const void* source, LONG bytes) {
  std::memcpy(destination, source, static_cast<size_t>(bytes));
}

// The driver's dialog procedures keep the 16-bit shape: a BOOL answer, and a
// WM_COMMAND whose wParam is the control id alone.
using DriverDialogProc = BOOL (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
#undef DialogBoxParam
// The dialog's end result, or -1 when it cannot be created.
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DriverDialogProc procedure, LPARAM initParam);
// Both let other callers into the driver while their loops run.
#undef MessageBox
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// The board, arbiter, display, port and DPMI calls of the overlay: none of
// it exists on a modern PC. The board cannot be opened, so the draw code
// stops before it would use the rest, which answer as failures.
#include "platform/common/overlay_services.h"
