// The part of GDI and of the window system the draw code uses, on the
// simulated PC's display.
#include "platform/hosted/simulated_pc/machine_bridge.h"
#include "platform/hosted/win16_api.h"

namespace {

// Keeps the low 16 bits, as a 16-bit int parameter does: 40000 arrives as -25536, while values
// from -32768 to 32767 pass unchanged.
int16_t Short(int value) { return static_cast<int16_t>(value); }

}  // namespace

HWND GetDesktopWindow() { return machine::GetDesktopWindow(hosted::CurrentMachine()); }

HDC GetDC(HWND window) { return machine::GetDC(hosted::CurrentMachine(), window); }

int ReleaseDC(HWND window, HDC dc) { return machine::ReleaseDC(hosted::CurrentMachine(), window, dc); }

HBRUSH CreateSolidBrush(COLORREF colour) { return machine::CreateSolidBrush(hosted::CurrentMachine(), colour); }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) { return machine::SelectObject(hosted::CurrentMachine(), dc, object); }

BOOL DeleteObject(HGDIOBJ object) { return machine::DeleteObject(hosted::CurrentMachine(), object); }

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rasterOperation) {
  // Coordinates and sizes are cut to 16 bits one by one, so a width of 65537 becomes 1. The raster
  // operation is a 32-bit code and must go through whole.
  return machine::BitBlt(hosted::CurrentMachine(), dc, Short(x), Short(y), Short(width), Short(height), source,
                         Short(xSource), Short(ySource), rasterOperation);
}

int GetDeviceCaps(HDC dc, int index) { return machine::GetDeviceCaps(hosted::CurrentMachine(), dc, Short(index)); }

int GetSystemMetrics(int index) { return machine::GetSystemMetrics(hosted::CurrentMachine(), Short(index)); }

// Converts in place: the point is read as client coordinates and overwritten with the result, so
// it must not be null, and a caller that still needs the old values has to keep a copy.
void ClientToScreen(HWND window, POINT* point) {
  machine::Point corner{point->x, point->y};
  machine::ClientToScreen(hosted::CurrentMachine(), window, corner);
  *point = {corner.x, corner.y};
}

BOOL ShowWindow(HWND window, int command) {
  return machine::ShowWindow(hosted::CurrentMachine(), window, Short(command));
}
