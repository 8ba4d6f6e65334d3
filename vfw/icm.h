// The ICM helper calls a Video for Windows program uses, over the driver
// manager: every call is a message through the driver's entry.
#pragma once

#include "vfw/driver_manager.h"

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
                   BITMAPINFOHEADER* inputFormat, void* input, DWORD* ckid, DWORD* frameFlags, LONG frameNumber,
                   DWORD frameSize, DWORD quality, BITMAPINFOHEADER* previousFormat, void* previous);
LRESULT ICCompressEnd(Compressor* ic);

LRESULT ICDecompressQuery(Compressor* ic, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output);
LRESULT ICDecompressGetFormat(Compressor* ic, const BITMAPINFOHEADER* input, BITMAPINFOHEADER* output);
LRESULT ICDecompressGetFormatSize(Compressor* ic, const BITMAPINFOHEADER* input);
LRESULT ICDecompressGetPalette(Compressor* ic, const BITMAPINFOHEADER* input, BITMAPINFOHEADER* output);
LRESULT ICDecompressBegin(Compressor* ic, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output);
LRESULT ICDecompress(Compressor* ic, DWORD flags, BITMAPINFOHEADER* inputFormat, void* input,
                     BITMAPINFOHEADER* outputFormat, void* output);
LRESULT ICDecompressEnd(Compressor* ic);

// The draw handler's side: open it as 'vids' with ICMODE_DRAW.
LRESULT ICDrawQuery(Compressor* ic, const BITMAPINFOHEADER* input);
LRESULT ICDrawBegin(Compressor* ic, DWORD flags, HPALETTE palette, HWND window, HDC dc, int16_t xDst, int16_t yDst,
                    int16_t dxDst, int16_t dyDst, BITMAPINFOHEADER* format, int16_t xSrc, int16_t ySrc, int16_t dxSrc,
                    int16_t dySrc, DWORD rate, DWORD scale);
LRESULT ICDraw(Compressor* ic, DWORD flags, void* format, void* data, DWORD bytes, LONG time);
LRESULT ICDrawEnd(Compressor* ic);
// The window's new rectangle; null (or a right edge of 0) for a hidden window.
LRESULT ICDrawWindow(Compressor* ic, const RECT* window);
LRESULT ICDrawRealize(Compressor* ic, HDC dc, BOOL background);
LRESULT ICDrawSuggestFormat(Compressor* ic, BITMAPINFOHEADER* input, BITMAPINFOHEADER* suggested, int16_t dxSrc,
                            int16_t dySrc, int16_t dxDst, int16_t dyDst, HIC decompressor);

LRESULT ICConfigure(Compressor* ic, HWND owner);
LRESULT ICQueryConfigure(Compressor* ic);
LRESULT ICAbout(Compressor* ic, HWND owner);
LRESULT ICQueryAbout(Compressor* ic);
LRESULT ICGetState(Compressor* ic, void* buffer, DWORD bytes);
LRESULT ICSetState(Compressor* ic, const void* data, DWORD bytes);

}  // namespace vfw
