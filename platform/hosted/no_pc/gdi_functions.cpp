// GDI and the window system for a driver copy with no simulated PC around
// it (a front end that only compresses and decompresses, such as the
// GStreamer plugin): there is no display, so every call fails as it does
// without a device. The draw code reaches them only past a board that opens,
// and without the PC none does (platform/no_board).
#include "platform/hosted/win16_api.h"

HWND GetDesktopWindow() { return HWND{}; }
HDC GetDC(HWND) { return HDC{}; }
int ReleaseDC(HWND, HDC) { return 0; }
HBRUSH CreateSolidBrush(COLORREF) { return HBRUSH{}; }
HGDIOBJ SelectObject(HDC, HGDIOBJ) { return HGDIOBJ{}; }
BOOL DeleteObject(HGDIOBJ) { return 0; }
BOOL BitBlt(HDC, int, int, int, int, HDC, int, int, DWORD) { return 0; }
int GetDeviceCaps(HDC, int) { return 0; }
int GetSystemMetrics(int) { return 0; }
void ClientToScreen(HWND, POINT*) {}
BOOL ShowWindow(HWND, int) { return 0; }
