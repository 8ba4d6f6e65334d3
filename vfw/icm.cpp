/*
 * Turns each ICM call into one driver message, packing the arguments into the two LPARAMs or into
 * a parameter block whose address is sent. ICOpen finds and opens the driver and returns a
 * Compressor, which the other calls take and ICClose frees. Apart from ICClose, the calls return
 * the driver's own answer unchanged. The blocks live on the stack, so a driver may use them during
 * the call but must not keep their address.
 */
#include "vfw/icm.h"

#include <new>

namespace vfw {

namespace {

LPARAM PointerParam(const void* pointer) { return reinterpret_cast<LPARAM>(pointer); }
// Sent in place of the owner window, it asks whether the driver has the dialog without showing it.
constexpr LPARAM kQuery = -1;
constexpr DWORD kStreamTypeVideo = mmioFOURCC('v', 'i', 'd', 's');

}  // namespace

// The caller owns the result and gives it back through ICClose. The manager must outlive it, since
// the Compressor keeps its address.
Compressor* ICOpen(DriverManager& manager, DWORD fccType, DWORD fccHandler, UINT mode) {
  const InstalledDriver* driver = manager.Find(fccType, fccHandler);
  // A draw handler for a video stream is the compressor of its FourCC.
  if (driver == nullptr && fccType == kStreamTypeVideo)
    driver = manager.Find(mmioFOURCC('v', 'i', 'd', 'c'), fccHandler);
  if (driver == nullptr) return nullptr;
  // Carries the type the caller asked for, so a driver found under 'vidc' still sees 'vids' and
  // can tell a draw open.
  ICOPEN open{sizeof(ICOPEN), fccType, fccHandler, ICVERSION, mode, 0};
  DriverOpen* opened = manager.OpenDriver(*driver, PointerParam(&open));
  if (opened == nullptr) return nullptr;
  return new Compressor{&manager, opened, fccType};
}

// Accepts null and reports ICERR_BADPARAM. Otherwise the driver's answer to the close is dropped
// and `ic` is gone.
LRESULT ICClose(Compressor* ic) {
  if (ic == nullptr) return ICERR_BADPARAM;
  ic->manager->CloseDriver(ic->open);
  delete ic;
  return ICERR_OK;
}

// The common path of the calls below. `ic` is dereferenced unchecked, so it must come from a
// successful ICOpen and not be closed yet.
LRESULT ICSendMessage(Compressor* ic, UINT message, LPARAM lParam1, LPARAM lParam2) {
  return ic->manager->SendDriverMessage(ic->open, message, lParam1, lParam2);
}

LRESULT ICGetInfo(Compressor* ic, ICINFO* info, DWORD bytes) {
  return ICSendMessage(ic, ICM_GETINFO, PointerParam(info), static_cast<LPARAM>(bytes));
}

// By ICM convention a null `output` asks whether the input can be compressed to any format.
LRESULT ICCompressQuery(Compressor* ic, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output) {
  return ICSendMessage(ic, ICM_COMPRESS_QUERY, PointerParam(input), PointerParam(output));
}
LRESULT ICCompressGetFormat(Compressor* ic, const BITMAPINFOHEADER* input, BITMAPINFOHEADER* output) {
  return ICSendMessage(ic, ICM_COMPRESS_GET_FORMAT, PointerParam(input), PointerParam(output));
}
// With no output to fill, the driver answers with the bytes its format needs; call this first to
// size the buffer for ICCompressGetFormat.
LRESULT ICCompressGetFormatSize(Compressor* ic, const BITMAPINFOHEADER* input) {
  return ICCompressGetFormat(ic, input, nullptr);
}
// The answer is the largest size a compressed frame can take, which is what the `output` buffer of
// ICCompress has to hold.
LRESULT ICCompressGetSize(Compressor* ic, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output) {
  return ICSendMessage(ic, ICM_COMPRESS_GET_SIZE, PointerParam(input), PointerParam(output));
}
// Comes before the ICCompress calls of a sequence, with the same formats; ICCompressEnd closes the
// sequence.
LRESULT ICCompressBegin(Compressor* ic, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output) {
  return ICSendMessage(ic, ICM_COMPRESS_BEGIN, PointerParam(input), PointerParam(output));
}
LRESULT ICCompress(Compressor* ic, DWORD flags, BITMAPINFOHEADER* outputFormat, void* output,
                   BITMAPINFOHEADER* inputFormat, void* input, DWORD* ckid, DWORD* frameFlags, LONG frameNumber,
                   DWORD frameSize, DWORD quality, BITMAPINFOHEADER* previousFormat, void* previous) {
  // Filled by position, so the order must follow ICCOMPRESS, not this function's parameter list.
  // The driver reports back through the pointers `ckid` and `frameFlags`.
  ICCOMPRESS frame{flags,      outputFormat, output,    inputFormat, input,          ckid,
                   frameFlags, frameNumber,  frameSize, quality,     previousFormat, previous};
  return ICSendMessage(ic, ICM_COMPRESS, PointerParam(&frame), sizeof frame);
}
LRESULT ICCompressEnd(Compressor* ic) { return ICSendMessage(ic, ICM_COMPRESS_END, 0, 0); }

LRESULT ICDecompressQuery(Compressor* ic, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output) {
  return ICSendMessage(ic, ICM_DECOMPRESS_QUERY, PointerParam(input), PointerParam(output));
}
LRESULT ICDecompressGetFormat(Compressor* ic, const BITMAPINFOHEADER* input, BITMAPINFOHEADER* output) {
  return ICSendMessage(ic, ICM_DECOMPRESS_GET_FORMAT, PointerParam(input), PointerParam(output));
}
// Same null-output convention as on the compress side.
LRESULT ICDecompressGetFormatSize(Compressor* ic, const BITMAPINFOHEADER* input) {
  return ICDecompressGetFormat(ic, input, nullptr);
}
// `output` is a whole header with room for the colour table behind it, not a bare table.
LRESULT ICDecompressGetPalette(Compressor* ic, const BITMAPINFOHEADER* input, BITMAPINFOHEADER* output) {
  return ICSendMessage(ic, ICM_DECOMPRESS_GET_PALETTE, PointerParam(input), PointerParam(output));
}
LRESULT ICDecompressBegin(Compressor* ic, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output) {
  return ICSendMessage(ic, ICM_DECOMPRESS_BEGIN, PointerParam(input), PointerParam(output));
}
// Expects a preceding ICDecompressBegin with matching formats.
LRESULT ICDecompress(Compressor* ic, DWORD flags, BITMAPINFOHEADER* inputFormat, void* input,
                     BITMAPINFOHEADER* outputFormat, void* output) {
  // The last member, the chunk id, is left at 0.
  ICDECOMPRESS frame{flags, inputFormat, input, outputFormat, output, 0};
  return ICSendMessage(ic, ICM_DECOMPRESS, PointerParam(&frame), sizeof frame);
}
LRESULT ICDecompressEnd(Compressor* ic) { return ICSendMessage(ic, ICM_DECOMPRESS_END, 0, 0); }

LRESULT ICDrawQuery(Compressor* ic, const BITMAPINFOHEADER* input) {
  return ICSendMessage(ic, ICM_DRAW_QUERY, PointerParam(input), 0);
}
// Starts a drawing sequence: the target rectangle, the part of the source to show and the frame
// rate as `rate` / `scale`, so 30000 and 1001 mean about 29.97 frames a second.
LRESULT ICDrawBegin(Compressor* ic, DWORD flags, HPALETTE palette, HWND window, HDC dc, int16_t xDst, int16_t yDst,
                    int16_t dxDst, int16_t dyDst, BITMAPINFOHEADER* format, int16_t xSrc, int16_t ySrc, int16_t dxSrc,
                    int16_t dySrc, DWORD rate, DWORD scale) {
  ICDRAWBEGIN begin{flags,  palette, window, dc,    xDst,  yDst, dxDst, dyDst,
                    format, xSrc,    ySrc,   dxSrc, dySrc, rate, scale};
  return ICSendMessage(ic, ICM_DRAW_BEGIN, PointerParam(&begin), sizeof begin);
}
LRESULT ICDraw(Compressor* ic, DWORD flags, void* format, void* data, DWORD bytes, LONG time) {
  // `time` counts in the rate and scale given to ICDrawBegin, not in milliseconds.
  ICDRAW frame{flags, format, data, bytes, time};
  return ICSendMessage(ic, ICM_DRAW, PointerParam(&frame), sizeof frame);
}
LRESULT ICDrawEnd(Compressor* ic) { return ICSendMessage(ic, ICM_DRAW_END, 0, 0); }
LRESULT ICDrawWindow(Compressor* ic, const RECT* window) {
  // The size is sent even when `window` is null, so a driver has to test the pointer.
  return ICSendMessage(ic, ICM_DRAW_WINDOW, PointerParam(window), sizeof(RECT));
}
LRESULT ICDrawRealize(Compressor* ic, HDC dc, BOOL background) {
  // Both values travel directly in the parameters, with no block.
  return ICSendMessage(ic, ICM_DRAW_REALIZE, dc, background);
}
// `decompressor` names the decompressor whose output the suggested format should suit.
LRESULT ICDrawSuggestFormat(Compressor* ic, BITMAPINFOHEADER* input, BITMAPINFOHEADER* suggested, int16_t dxSrc,
                            int16_t dySrc, int16_t dxDst, int16_t dyDst, HIC decompressor) {
  ICDRAWSUGGEST suggest{input, suggested, dxSrc, dySrc, dxDst, dyDst, decompressor};
  return ICSendMessage(ic, ICM_DRAW_SUGGESTFORMAT, PointerParam(&suggest), sizeof suggest);
}

// Shows the dialog over `owner`; ask with ICQueryConfigure first, as a driver need not have one.
LRESULT ICConfigure(Compressor* ic, HWND owner) { return ICSendMessage(ic, ICM_CONFIGURE, owner, 0); }
LRESULT ICQueryConfigure(Compressor* ic) { return ICSendMessage(ic, ICM_CONFIGURE, kQuery, 0); }
LRESULT ICAbout(Compressor* ic, HWND owner) { return ICSendMessage(ic, ICM_ABOUT, owner, 0); }
LRESULT ICQueryAbout(Compressor* ic) { return ICSendMessage(ic, ICM_ABOUT, kQuery, 0); }
// A null buffer asks for the size of the state, the usual first call before allocating.
LRESULT ICGetState(Compressor* ic, void* buffer, DWORD bytes) {
  return ICSendMessage(ic, ICM_GETSTATE, PointerParam(buffer), static_cast<LPARAM>(bytes));
}
// Takes back a block that ICGetState filled; null asks the driver for its default state.
LRESULT ICSetState(Compressor* ic, const void* data, DWORD bytes) {
  return ICSendMessage(ic, ICM_SETSTATE, PointerParam(data), static_cast<LPARAM>(bytes));
}

}  // namespace vfw
