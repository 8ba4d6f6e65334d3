// What a dialog test does at the screen while the driver's dialog runs on
// the main thread: wait for the window, keep a picture of it, and tell the
// runner script where to click.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The top-level window of that caption, once it shows; null after the wait.
HWND WaitForWindow(const char* caption, DWORD milliseconds);

// Saves what the screen shows of the window as a 24-bit BMP file.
bool SaveScreenshot(HWND window, const std::string& path);

// Writes the screen position of the middle of each control, a line "x y"
// each, for the runner to click in order; the file appears whole.
bool WriteClicks(HWND dialog, const std::vector<int>& controls, const std::string& path);

// The text of a child window, and the first child whose text is `text`.
std::string ControlText(HWND dialog, int id);
bool HasChildWithText(HWND window, const std::string& text);
