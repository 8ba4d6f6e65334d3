// What the Wine tests share: the driver as msvfw32 finds it, its settings,
// and the ICM calls of CodeFrame over a real HIC.
#pragma once

#include <windows.h>
// vfw.h needs the types of windows.h.
#include <vfw.h>

#include <string>

#include "win32/tests/frame_coding.h"

inline constexpr DWORD kZyuv = mmioFOURCC('z', 'y', 'u', 'v');

// The variant the driver reads at its next load, in system.ini.
inline void UseVariant(int variant) {
  WritePrivateProfileStringA("VAVIRAVE.DRV", "Compression", std::to_string(variant).c_str(), "system.ini");
}

// Whether the process has the DLL loaded at the moment.
inline bool DriverLoaded() { return GetModuleHandleA("vavirave.dll") != nullptr; }

std::string Describe(const FrameCase& c, int variant);

// A part of a coded frame compared with its reference; failures name the case.
void ExpectSameBytes(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, const std::string& what);

struct MsvfwCodec {
  HIC ic;
  long CompressGetFormat(BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
    return static_cast<long>(ICCompressGetFormat(ic, in, out));
  }
  long CompressGetSize(BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
    return static_cast<long>(ICCompressGetSize(ic, in, out));
  }
  long CompressBegin(BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
    return static_cast<long>(ICCompressBegin(ic, in, out));
  }
  long Compress(BITMAPINFOHEADER* outFormat, void* out, BITMAPINFOHEADER* inFormat, void* in) {
    DWORD ckid = 0;
    DWORD flags = 0;
    return static_cast<long>(ICCompress(ic, 0, outFormat, out, inFormat, in, &ckid, &flags, 0, 0, 0, nullptr, nullptr));
  }
  long CompressEnd() { return static_cast<long>(ICCompressEnd(ic)); }
  long DecompressGetFormat(BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
    return static_cast<long>(ICDecompressGetFormat(ic, in, out));
  }
  long DecompressBegin(BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
    return static_cast<long>(ICDecompressBegin(ic, in, out));
  }
  long Decompress(BITMAPINFOHEADER* inFormat, void* in, BITMAPINFOHEADER* outFormat, void* out) {
    return static_cast<long>(ICDecompress(ic, 0, inFormat, in, outFormat, out));
  }
  long DecompressEnd() { return static_cast<long>(ICDecompressEnd(ic)); }
};
