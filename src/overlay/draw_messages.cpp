/*
 * Answers the ICM draw messages for an overlay board: a sequence starts with DrawBegin, sends its
 * frames through Draw and finishes with DrawEnd. DrawBegin asks DrawQuery, connects to the board,
 * takes the overlay and stores the geometry, upload format and translation table in the shared
 * DriverGlobals, from which Draw takes them when a frame arrives. Ownership of the overlay is an
 * instance id kept through AR_GetDrawInstance and AR_SetDrawInstance, with 0 for nobody. The
 * drawActive count of an instance pairs begins with ends, and DrawDeInitialize runs when it falls
 * to zero.
 */
#include "draw_messages.h"

#include "board_connection.h"
#include "board_interface.h"
#include "board_registers.h"
#include "compress/dib_pixels.h"
#include "compress/zyuv_formats.h"
#include "overlay_window.h"
#include "rgb_uploads.h"
#include "translation_table.h"
#include "upload_format.h"
#include "zyuv_uploads.h"

namespace {

constexpr DWORD kFourccRt21 = MakeFourCC('R', 'T', '2', '1');

uint16_t Low16(LONG value) { return static_cast<uint16_t>(value & 0xFFFF); }

bool DrawableBitCount(WORD bitCount) {
  switch (bitCount) {
    case 8:
    case 24:
    case 32:
    case kBitCountCompressed:  // also 16-bit RGB
    case kBitCountTruncated:
    case kBitCountPacked: return true;
    default: return false;
  }
}

// The ownership test of DrawBegin and Draw, which grant the permission to
// draw first: the overlay is taken when nobody owns it, and refused (with
// the permission) when another instance does.
bool TakeOverlay(const CodecInstance* instance) {
  DriverGlobals& g = Globals();
  g.playbackMode = 1;
  g.activeDrawInstance = AR_GetDrawInstance();
  if (g.activeDrawInstance == 0) {
    AR_SetDrawInstance(instance->instanceId, HWND{});
    return true;
  }
  if (g.activeDrawInstance == instance->instanceId) return true;
  // DrawQuery tests playbackMode, so a refusal here also makes queries answer ICERR_BADFORMAT for
  // as long as it stays 0.
  g.playbackMode = 0;
  return false;
}

void GiveUpOverlayIfOwner(const CodecInstance* instance) {
  DriverGlobals& g = Globals();
  g.activeDrawInstance = AR_GetDrawInstance();
  // The owner is read afresh first: clearing it unasked would take the overlay from another
  // instance that is drawing.
  if (g.activeDrawInstance == instance->instanceId) AR_SetDrawInstance(0, HWND{});
}

void CallBoardWord(WORD function, WORD word) { BoardDriverCall(Globals().boardHandle, function, &word); }

void PaintColourKey(const CodecInstance* instance) {
  const DriverGlobals& g = Globals();
  if (!g.keyBrush) return;
  const HDC dc = GetDC(g.drawHwnd);
  if (!dc) return;
  // PATCOPY fills with the selected brush and needs no source DC. The old brush goes back before
  // the release, so the DC does not keep the key brush selected.
  const HGDIOBJ previous = SelectObject(dc, g.keyBrush);
  const DrawRect& r = instance->dstRect;
  BitBlt(dc, r.x, r.y, r.width, r.height, HDC{}, 0, 0, PATCOPY);
  SelectObject(dc, previous);
  ReleaseDC(g.drawHwnd, dc);
}

void ShowFirstFrame(const CodecInstance* instance) {
  ShowWindow(Globals().drawHwnd, SW_SHOW);
  if (instance->fullScreen) {
    AR_DrawWindows(1);
    CallBoardWord(kBoardFullScreen, 0);
  } else {
    AR_DrawWindows(0);
  }
}

// The bytes the sequence's upload reads of a frame of this format; 0 for
// frames that are not uploaded.
uint64_t BytesUploaded(uint16_t uploadFormat, const BITMAPINFOHEADER& format) {
  const uint16_t width = Low16(format.biWidth);
  const uint16_t height = Low16(format.biHeight);
  // The product is formed in 64 bits: 65535 pixels of 4 bytes by 65535 rows is about 17 GB, which
  // would wrap in 32 bits and let a short frame pass.
  const auto rows = [&](unsigned bytesPerPixel) { return uint64_t{DibStride(width, bytesPerPixel)} * height; };
  switch (uploadFormat) {
    case kUploadCompressed: return FrameBytesOccupied(Compressed, width, height);
    case kUploadTruncated: return FrameBytesOccupied(Truncated, width, height);
    case kUploadPacked: return FrameBytesOccupied(Packed, width, height);
    case kUploadRgb8: return rows(1);
    case kUploadRgb16: return rows(2);
    case kUploadRgb24: return rows(3);
    case kUploadRgb32: return rows(4);
    default: return 0;
  }
}

// A frame shorter than its format says would be read past its end.
bool FrameIsShort(const BITMAPINFOHEADER& format, DWORD dataBytes) {
  const uint64_t needed = BytesUploaded(Globals().uploadFormat, format);
  // A size of 0 means unknown and passes. A 320 x 240 frame under kUploadRgb24 needs 960 * 240 =
  // 230400 bytes, so 200000 in either field refuses it.
  return (dataBytes != 0 && dataBytes < needed) || (format.biSizeImage != 0 && format.biSizeImage < needed);
}

void UploadFrame(const BITMAPINFOHEADER* format, const void* data) {
  const DriverGlobals& g = Globals();
  const FarAddress window{g.frameBufferSelector, 0};
  // Width and height are the frame's own, while the row length width4 and the routine were fixed
  // by DrawBegin.
  const uint16_t width = Low16(format->biWidth);
  const uint16_t height = Low16(format->biHeight);
  switch (g.uploadFormat) {
    case kUploadCompressed: UploadCompressedFrame(window, format, data, g.uploadTable, g.width4); break;
    case kUploadRgb8: UploadRgb8(window, format, data, g.uploadTable, g.boardPort, g.width4); break;
    case kUploadRgb16: UploadRgb16(window, format, data, g.uploadTable, g.boardPort, g.width4); break;
    case kUploadTruncated: UploadTruncatedFrame(data, window, width, height, g.width4); break;
    case kUploadPacked: UploadPackedFrame(data, window, width, height, g.width4); break;
    case kUploadRgb24: UploadRgb24(window, format, data, g.boardPort, g.width4); break;
    case kUploadRgb32: UploadRgb32(window, format, data, g.boardPort, g.width4); break;
    default: break;
  }
}

// A sequence of this instance runs on an open connection (an End of another
// instance may have closed it).
bool SequenceCanDraw(const CodecInstance* instance) {
  return instance->drawActive > 0 && Globals().boardOpen;
}

}  // namespace

LRESULT DrawQuery(CodecInstance*, const BITMAPINFOHEADER* format) {
  if (format == nullptr) return ICERR_BADFORMAT;
  const bool compression = format->biCompression == BI_RGB || IsZyuvFourcc(format->biCompression);
  const bool drawable = compression && DrawableBitCount(format->biBitCount);
  return drawable && Globals().playbackMode != 0 ? ICERR_OK : ICERR_BADFORMAT;
}

LRESULT DrawBegin(CodecInstance* instance, const ICDRAWBEGIN* begin) {
  if (begin == nullptr) return ICERR_BADPARAM;
  // DrawQuery also refuses a null lpbi, which is why the format is read without a further test
  // below.
  const LRESULT refused = DrawQuery(instance, begin->lpbi);
  if (refused != ICERR_OK) return refused;
  DriverGlobals& g = Globals();
  DrawInitialize();
  // The outcome of DrawInitialize is read from the globals; both flags must be set before the
  // overlay is claimed.
  if (!g.boardOpen || !g.boardMapped) return ICERR_BADFORMAT;
  if (!TakeOverlay(instance)) return ICERR_BADFORMAT;
  // A query keeps the board open, and the overlay if it was taken.
  if (begin->dwFlags & ICDRAW_QUERY) return ICERR_OK;

  g.drawDestRect = {static_cast<int16_t>(begin->xDst), static_cast<int16_t>(begin->yDst),
                    static_cast<int16_t>(begin->dxDst), static_cast<int16_t>(begin->dyDst)};
  g.drawSourceRect = {static_cast<int16_t>(begin->xSrc), static_cast<int16_t>(begin->ySrc),
                      static_cast<int16_t>(begin->dxSrc), static_cast<int16_t>(begin->dySrc)};
  g.frameHeight = Low16(begin->lpbi->biHeight);
  // Rounded up to a multiple of four: 321 + 3 = 324 stays 324, 320 + 3 = 323 drops to 320.
  g.width4 = static_cast<uint16_t>((Low16(begin->lpbi->biWidth) + 3u) & ~3u);
  instance->firstFrameDone = 0;
  instance->dstRect = g.drawDestRect;
  g.drawHwnd = begin->hwnd;
  instance->hwnd = begin->hwnd;
  instance->fullScreen = (begin->dwFlags & ICDRAW_FULLSCREEN) != 0;
  if (instance->fullScreen) {
    g.fullScreenRect = {0, 0, static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN)),
                        static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN))};
  }
  g.uploadFormat = UploadFormatOf(*begin->lpbi);
  // The new sequence's size and format reach the registers at its first frame.
  g.windowProgrammed = 0;
  MakeTranslationTable(begin->lpbi, g.uploadTable);
  // Counted last, after the refusals and the query's early return, so a begin that was refused or
  // only asked does not add to the DrawEnd calls that the sequence needs.
  ++instance->drawActive;
  return ICERR_OK;
}

LRESULT Draw(CodecInstance* instance, const ICDRAW* draw) {
  if (instance->drawActive <= 0) return ICERR_ERROR;
  if (draw == nullptr) return ICERR_BADPARAM;
  // Skipped frames succeed before their format and data are looked at, so either may be null here.
  if (draw->dwFlags & (ICDRAW_HURRYUP | ICDRAW_PREROLL)) return ICERR_OK;
  if (draw->lpFormat == nullptr || draw->lpData == nullptr) return ICERR_BADPARAM;
  if (!SequenceCanDraw(instance)) return ICERR_ERROR;
  const auto* format = static_cast<const BITMAPINFOHEADER*>(draw->lpFormat);
  // Checked ahead of the overlay and the registers, so a short frame leaves both as they were.
  if (FrameIsShort(*format, draw->cbData)) return ICERR_BADFORMAT;
  if (!TakeOverlay(instance)) return ICERR_BADFORMAT;
  SetBoardRegisterBits(kRegisterControl, kControlWindowEnable);
  const bool first = instance->firstFrameDone == 0;
  if (first) ShowFirstFrame(instance);
  UploadFrame(format, draw->lpData);
  // The first frame has already been uploaded when the key colour goes down; in full screen no key
  // is painted.
  if (first && !instance->fullScreen) PaintColourKey(instance);
  instance->firstFrameDone = 1;
  return ICERR_OK;
}

LRESULT DrawEnd(CodecInstance* instance) {
  DriverGlobals& g = Globals();
  // Full screen is left and the overlay given up before the count is tested, so both happen even
  // when no sequence is active and the answer is ICERR_ERROR.
  if (instance->fullScreen) {
    if (g.boardOpen) {
      CallBoardWord(kBoardFullScreen, 1);
      AR_DrawWindows(0);
    }
    instance->fullScreen = 0;
  }
  GiveUpOverlayIfOwner(instance);
  if (instance->drawActive <= 0) return ICERR_ERROR;
  // Two begins need two ends: the count goes 2, 1, 0 and the board is let go at 0.
  if (--instance->drawActive <= 0) {
    g.activeDrawInstance = AR_GetDrawInstance();
    DrawDeInitialize();
  }
  return ICERR_OK;
}

LRESULT DrawWindow(CodecInstance* instance, const RECT* window) {
  DriverGlobals& g = Globals();
  if (window == nullptr || window->right == 0) {
    // Hidden: the overlay goes off and is programmed afresh when it comes back.
    if (g.boardOpen) CallBoardWord(kBoardOverlayDisplay, 0);
    g.windowProgrammed = 0;
    return ICERR_OK;
  }
  if (!instance->firstFrameDone || !SequenceCanDraw(instance)) return ICERR_OK;
  g.activeDrawInstance = AR_GetDrawInstance();
  AR_GetLastWindow();
  if (g.activeDrawInstance != 0 && g.activeDrawInstance != instance->instanceId) return ICERR_OK;
  // The place comes from the sequence's window and rectangle, not from `window`.
  AR_DrawWindows(static_cast<uint8_t>(instance->fullScreen));
  if (!instance->fullScreen) PaintColourKey(instance);
  return ICERR_OK;
}

LRESULT DrawRealize(CodecInstance*, LPARAM, LPARAM) { return ICERR_OK; }

LRESULT DrawSuggestFormat(CodecInstance*, ICDRAWSUGGEST* suggest) {
  if (suggest == nullptr || suggest->lpbiIn == nullptr) return ICERR_BADFORMAT;
  const BITMAPINFOHEADER* in = suggest->lpbiIn;
  // The header with its colour table: 40 + 4 * 256 = 1064 bytes for 256 colours. With a null
  // lpbiSuggest this size is the whole answer.
  const DWORD bytes = in->biSize + 4 * in->biClrUsed;
  BITMAPINFOHEADER* out = suggest->lpbiSuggest;
  if (out != nullptr) {
    // The caller may pass one buffer for both; the copy is then skipped and the header changed in
    // place.
    if (out != in) hmemcpy(out, in, static_cast<LONG>(bytes & 0xFFFF));
    out->biCompression = BI_RGB;
    if (in->biCompression == kFourccRt21) out->biBitCount = 24;
  }
  return static_cast<LRESULT>(bytes);
}

void ReleaseOverlay(CodecInstance* instance) {
  if (Globals().boardOpen) GiveUpOverlayIfOwner(instance);
}
