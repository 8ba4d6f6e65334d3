/*
 * Finds a window by its caption, copies its picture from the screen into a BMP file, writes the
 * click positions of its controls and reads their texts. In the dialog tests a watcher thread
 * calls WaitForWindow first and hands the window it gets to the other functions, while the main
 * thread runs the dialog. The functions share no state, and the first three report failure as null
 * or false.
 */
#include "win32/tests/wine_screen.h"

#include <cstdio>

HWND WaitForWindow(const char* caption, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    HWND window = FindWindowA(nullptr, caption);
    if (window != nullptr && IsWindowVisible(window)) return window;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    if (GetTickCount() - start > milliseconds) return nullptr;
    Sleep(50);
  }
}

bool SaveScreenshot(HWND window, const std::string& path) {
  // Let the dialog finish painting before the screen is read.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(300);
  RECT rect;
  if (!GetWindowRect(window, &rect)) return false;
  const LONG width = rect.right - rect.left;
  const LONG height = rect.bottom - rect.top;
  // BMP rows are padded to a multiple of 4 bytes: a width of 101 needs 303, rounded up to 304.
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  BITMAPINFOHEADER header{sizeof header, width, height, 1, 24, BI_RGB, stride * static_cast<DWORD>(height), 0, 0, 0, 0};
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  bool saved = false;
  if (bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    saved = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != 0;
    // GDI may batch the copy, so it must be flushed before fwrite reads the bits directly.
    GdiFlush();
    SelectObject(memory, old);
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof header + header.biSizeImage), 0,
                          0, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof header)};
    std::FILE* out = saved ? std::fopen(path.c_str(), "wb") : nullptr;
    saved = out != nullptr && std::fwrite(&file, sizeof file, 1, out) == 1 &&
            std::fwrite(&header, sizeof header, 1, out) == 1 && std::fwrite(bits, header.biSizeImage, 1, out) == 1;
    // A failed close counts as a failed save, because buffered bytes may be written only then.
    if (out != nullptr) saved = std::fclose(out) == 0 && saved;
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return saved;
}

bool WriteClicks(HWND dialog, const std::vector<int>& controls, const std::string& path) {
  std::string lines;
  for (int id : controls) {
    RECT rect;
    if (!GetWindowRect(GetDlgItem(dialog, id), &rect)) return false;
    lines += std::to_string((rect.left + rect.right) / 2) + " " + std::to_string((rect.top + rect.bottom) / 2) + "\n";
  }
  // The list is written under a temporary name and renamed once closed, so a script waiting for
  // the final path never reads half of it.
  const std::string partial = path + ".part";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(lines.data(), 1, lines.size(), out) == lines.size();
  if (std::fclose(out) != 0 || !written) return false;
  return MoveFileExA(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

std::string ControlText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

namespace {

struct TextSearch {
  const std::string* text;
  bool found;
};

BOOL CALLBACK CompareChildText(HWND child, LPARAM param) {
  auto* search = reinterpret_cast<TextSearch*>(param);
  char text[256] = {};
  GetWindowTextA(child, text, sizeof text);
  // A match is kept while the enumeration goes on, so a later child cannot clear it.
  search->found = search->found || *search->text == text;
  return TRUE;
}

}  // namespace

bool HasChildWithText(HWND window, const std::string& text) {
  TextSearch search{&text, false};
  EnumChildWindows(window, CompareChildText, reinterpret_cast<LPARAM>(&search));
  return search.found;
}
