// The ICM calls of CodeFrame and TimeFrame over the hosted caller side, for
// the programs that give the Wine tests and the Wine benchmark the Linux
// build's side.
#pragma once

#include "vfw/icm.h"

// mmioFOURCC puts its first character in the lowest byte, so on a little-endian machine this value
// lies in memory as the characters z, y, u, v.
inline constexpr DWORD kZyuv = mmioFOURCC('z', 'y', 'u', 'v');

// The codec argument of the CodeFrame template, which takes it by name of type. The struct does
// not own ic: whoever fills it in opens it before the first call and closes it after the last.
// Each result is narrowed to long.
struct HostedCodec {
  vfw::Compressor* ic;
  long CompressGetFormat(BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
    return static_cast<long>(vfw::ICCompressGetFormat(ic, in, out));
  }
  long CompressGetSize(BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
    return static_cast<long>(vfw::ICCompressGetSize(ic, in, out));
  }
  long CompressBegin(BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
    return static_cast<long>(vfw::ICCompressBegin(ic, in, out));
  }
  // Output comes before input here, the reverse of Decompress. Each call passes frame number 0 and
  // no previous frame; ckid and flags merely give the driver somewhere to write and are dropped on
  // return.
  long Compress(BITMAPINFOHEADER* outFormat, void* out, BITMAPINFOHEADER* inFormat, void* in) {
    DWORD ckid = 0;
    DWORD flags = 0;
    return static_cast<long>(
        vfw::ICCompress(ic, 0, outFormat, out, inFormat, in, &ckid, &flags, 0, 0, 0, nullptr, nullptr));
  }
  long CompressEnd() { return static_cast<long>(vfw::ICCompressEnd(ic)); }
  long DecompressGetFormat(BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
    return static_cast<long>(vfw::ICDecompressGetFormat(ic, in, out));
  }
  long DecompressBegin(BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
    return static_cast<long>(vfw::ICDecompressBegin(ic, in, out));
  }
  long Decompress(BITMAPINFOHEADER* inFormat, void* in, BITMAPINFOHEADER* outFormat, void* out) {
    return static_cast<long>(vfw::ICDecompress(ic, 0, inFormat, in, outFormat, out));
  }
  long DecompressEnd() { return static_cast<long>(vfw::ICDecompressEnd(ic)); }
};
