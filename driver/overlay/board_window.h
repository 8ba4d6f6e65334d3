// The board's frame-buffer window: a selector for its 16 KB, made through
// DPMI, always addressed at offset 0.
#pragma once

#include "platform/platform.h"

constexpr DWORD kOneMegabyte = 0x100000;
// Below it, an address is also a real-mode segment: address >> kSegmentShift.
constexpr int kSegmentShift = 4;
constexpr DWORD kBoardWindowLimit = 0x3FFF;

// A selector for the window at a physical address at or above 1 MB, or 0.
WORD MapBoardWindow(DWORD physical);
// The selector of a real-mode segment, or 0; shared and never to be freed.
WORD SegmentWindow(WORD segment);
// Frees a selector of MapBoardWindow; 0 does nothing.
void ReleaseBoardWindow(WORD selector);
