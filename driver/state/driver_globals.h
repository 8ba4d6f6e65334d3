// The module-wide state: the one shared data segment of the driver, used by
// every task and instance without locks.
#pragma once

#include <cstdint>
#include <new>

#include "board/board_interface.h"
#include "driver/state/driver_globals.h"
#include "platform/platform.h"

using DriverMessageProc = LRESULT (*)(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1, LPARAM lParam2);

LRESULT CodecDriverProc(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1, LPARAM lParam2);

constexpr int kStateBytes = 8;

// x, y, width and height in pixels, as the draw messages and the board take them.
using DrawRect = BoardRect;
constexpr int kHandlerTableEntries = 1;

struct DriverGlobals {
  HINSTANCE hInstance = 0;
  // Consulted in order up to the null entry.
  DriverMessageProc DriverHandlerTable[kHandlerTableEntries + 1] = {CodecDriverProc, nullptr};
  uint8_t defaultState[kStateBytes] = {'z', 'y', 'u', 'v', 0, 0, 0, 0};

  // Settings and version.
  uint8_t formatVariant = 2;
  uint8_t playbackMode = 1;
  DWORD fileVersionMS = 0;
  DWORD fileVersionLS = 0;

  // Configuration dialogs and the board they probe.
  uint16_t boardPort = 0;
  uint16_t boardMemory = 0;
  uint8_t boardIrq = 0;
  uint8_t playbackChoice = 0;
  uint8_t formatChoice = 0;
  uint8_t boardOpen = 0;
  DWORD boardHandle = 0;
  uint8_t boardMapped = 0;
  uint8_t windowProgrammed = 0;

  // Overlay: what the board connection holds besides the handle.
  WORD frameBufferSelector = 0;
  uint8_t frameBufferFromSegment = 0;  // the real-mode segment's selector: never freed
  HBRUSH keyBrush{};
  uint16_t* uploadTable = nullptr;
  DWORD displayColours = 0;

  // The draw sequence of whichever instance began last.
  HWND drawHwnd{};
  DrawRect drawDestRect{};
  DrawRect drawSourceRect{};
  DrawRect fullScreenRect{};
  uint16_t frameHeight = 0;
  uint16_t width4 = 0;
  uint16_t uploadFormat = 0;
  DWORD activeDrawInstance = 0;
  // Draw sequences open across all instances: with none, a closing
  // instance takes down the connection a query or a refused begin left open.
  int16_t drawSequences = 0;

  // Compression: the staging buffer and the bytes it holds.
  uint8_t* compressBuffer = nullptr;
  DWORD compressBufferBytes = 0;

  // Decompression: the YUV to RGB555 table, the unpack buffer and its bytes.
  uint16_t* yuvToRgbTable = nullptr;
  uint16_t* decompressBuffer = nullptr;
  DWORD decompressBufferBytes = 0;
};

// The local heap takes the top of the segment; the static data must stay below it.
constexpr uint16_t kLocalHeapBytes = 10240;
static_assert(sizeof(DriverGlobals) + kLocalHeapBytes + 64 < kDataSegmentBytes);

inline DriverGlobals& Globals() { return *std::launder(reinterpret_cast<DriverGlobals*>(CurrentDataSegment().bytes)); }

// Places the initialised static data at the start of a fresh segment, as the
// loader copies it from the module file.
void InitialiseDriverData(DataSegment& segment);
