// The ICM helper calls a Video for Windows program uses, over the driver
// manager: every call is a message through the driver's entry.
#pragma once

#include "driver_manager.h"

namespace vfw {

// An open compressor: the driver open behind an ICOpen.
struct Compressor {
  DriverManager* manager;
  DriverOpen* open;
  DWORD fccType;
};

// Opens the handler of fccHandler for fccType ('vidc', or 'vids' for a draw
// handler); null when none is installed or the driver refuses the open.
Compressor* ICOpen(DriverManager& manager, DWORD fccType, DWORD fccHandler, UINT mode);
LRESULT ICClose(Compressor* ic);
LRESULT ICSendMessage(Compressor* ic, UINT message, LPARAM lParam1, LPARAM lParam2);

LRESULT ICGetInfo(Compressor* ic, ICINFO* info, DWORD bytes);

LRESULT ICCompressQuery(Compressor* ic, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output);
LRESULT ICCompressGetFormat(Compressor* ic, const BITMAPINFOHEADER* input, BITMAPINFOHEADER* output);
LRESULT ICCompressGetFormatSize(Compressor* ic, const BITMAPINFOHEADER* input);
LRESULT ICCompressGetSize(Compressor* ic, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output);
LRESULT ICCompressBegin(Compressor* ic, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output);
LRESULT ICCompress(Compressor* ic, DWORD flags, BITMAPINFOHEADER* outputFormat, void* output,
                   BITMAPINFOHEADER* inputFormat, void* input, DWORD* ckid, DWORD* frameFlags,
                   LONG frameNumber, DWORD frameSize, DWORD quality,
                   BITMAPINFOHEADER* previousFormat, void* previous);
LRESULT ICCompressEnd(Compressor* ic);

LRESULT ICDecompressQuery(Compressor* ic, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output);
LRESULT ICDecompressGetFormat(Compressor* ic, const BITMAPINFOHEADER* input, BITMAPINFOHEADER* output);
LRESULT ICDecompressGetFormatSize(Compressor* ic, const BITMAPINFOHEADER* input);
LRESULT ICDecompressGetPalette(Compressor* ic, const BITMAPINFOHEADER* input, BITMAPINFOHEADER* output);
LRESULT ICDecompressBegin(Compressor* ic, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output);
LRESULT ICDecompress(Compressor* ic, DWORD flags, BITMAPINFOHEADER* inputFormat, void* input,
                     BITMAPINFOHEADER* outputFormat, void* output);
LRESULT ICDecompressEnd(Compressor* ic);

LRESULT ICConfigure(Compressor* ic, HWND owner);
LRESULT ICQueryConfigure(Compressor* ic);
LRESULT ICAbout(Compressor* ic, HWND owner);
LRESULT ICQueryAbout(Compressor* ic);
LRESULT ICGetState(Compressor* ic, void* buffer, DWORD bytes);
LRESULT ICSetState(Compressor* ic, const void* data, DWORD bytes);

}  // namespace vfw
