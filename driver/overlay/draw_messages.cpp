#include "driver/overlay/draw_messages.h"

#include "board/board_interface.h"
#include "codec/zyuv_formats.h"
#include "driver/overlay/board_connection.h"
#include "driver/overlay/board_registers.h"
#include "driver/overlay/colour_key.h"
#include "driver/overlay/frame_upload.h"
#include "driver/overlay/overlay_window.h"
#include "driver/overlay/translation_table.h"
#include "driver/overlay/upload_format.h"
#include "driver/state/driver_globals.h"
#include "driver/state/low_word.h"

namespace {

constexpr DWORD kFourccRt21 = MakeFourCC('R', 'T', '2', '1');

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
bool TakeOverlay(CodecInstance* instance) {
  DriverGlobals& g = Globals();
  g.playbackMode = 1;
  g.activeDrawInstance = AR_GetDrawInstance();
  if (g.activeDrawInstance == 0) {
    AR_SetDrawInstance(instance->instanceId, HWND{});
    instance->overlayTaken = 1;
    return true;
  }
  if (g.activeDrawInstance == instance->instanceId) return true;
  g.playbackMode = 0;
  return false;
}

void GiveUpOverlayIfOwner(CodecInstance* instance) {
  DriverGlobals& g = Globals();
  g.activeDrawInstance = AR_GetDrawInstance();
  if (g.activeDrawInstance != instance->instanceId) return;
  AR_SetDrawInstance(0, HWND{});
  instance->overlayTaken = 0;
}

void CallBoardWord(WORD function, WORD word) { BoardDriverCall(Globals().boardHandle, function, &word); }

void ShowFirstFrame(const CodecInstance* instance) {
  ShowWindow(Globals().drawHwnd, SW_SHOW);
  if (instance->fullScreen) {
    AR_DrawWindows(1);
    CallBoardWord(kBoardFullScreen, 0);
  } else {
    AR_DrawWindows(0);
  }
}

// A sequence of this instance runs on an open connection (an End of another
// instance may have closed it).
bool SequenceCanDraw(const CodecInstance* instance) { return instance->drawActive > 0 && Globals().boardOpen; }

}  // namespace

LRESULT DrawQuery(CodecInstance*, const BITMAPINFOHEADER* format) {
  if (format == nullptr) return ICERR_BADFORMAT;
  const bool compression = format->biCompression == BI_RGB || IsZyuvFourcc(format->biCompression);
  const bool drawable = compression && DrawableBitCount(format->biBitCount) && FrameSizeUploadable(*format);
  return drawable && Globals().playbackMode != 0 ? ICERR_OK : ICERR_BADFORMAT;
}

LRESULT DrawBegin(CodecInstance* instance, const ICDRAWBEGIN* begin) {
  if (begin == nullptr) return ICERR_BADPARAM;
  const LRESULT refused = DrawQuery(instance, begin->lpbi);
  if (refused != ICERR_OK) return refused;
  DriverGlobals& g = Globals();
  DrawInitialize();
  if (!g.boardOpen || !g.boardMapped) return ICERR_BADFORMAT;
  if (!TakeOverlay(instance)) return ICERR_BADFORMAT;
  // A query keeps the board open, and the overlay if it was taken.
  if (begin->dwFlags & ICDRAW_QUERY) return ICERR_OK;

  g.drawDestRect = {static_cast<int16_t>(begin->xDst), static_cast<int16_t>(begin->yDst),
                    static_cast<int16_t>(begin->dxDst), static_cast<int16_t>(begin->dyDst)};
  g.drawSourceRect = {static_cast<int16_t>(begin->xSrc), static_cast<int16_t>(begin->ySrc),
                      static_cast<int16_t>(begin->dxSrc), static_cast<int16_t>(begin->dySrc)};
  g.frameHeight = Low16(begin->lpbi->biHeight);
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
  ++instance->drawActive;
  ++g.drawSequences;
  return ICERR_OK;
}

LRESULT Draw(CodecInstance* instance, const ICDRAW* draw) {
  if (instance->drawActive <= 0) return ICERR_ERROR;
  if (draw == nullptr) return ICERR_BADPARAM;
  if (draw->dwFlags & (ICDRAW_HURRYUP | ICDRAW_PREROLL)) return ICERR_OK;
  if (draw->lpFormat == nullptr || draw->lpData == nullptr) return ICERR_BADPARAM;
  if (!SequenceCanDraw(instance)) return ICERR_ERROR;
  const auto* format = static_cast<const BITMAPINFOHEADER*>(draw->lpFormat);
  // Each frame brings its own size, which the sequence's format did not vouch for.
  if (!FrameSizeUploadable(*format) || FrameIsShort(*format, draw->cbData)) return ICERR_BADFORMAT;
  if (!TakeOverlay(instance)) return ICERR_BADFORMAT;
  SetBoardRegisterBits(kRegisterControl, kControlWindowEnable);
  const bool first = instance->firstFrameDone == 0;
  if (first) ShowFirstFrame(instance);
  UploadFrame(format, draw->lpData);
  if (first && !instance->fullScreen) PaintColourKey(instance);
  instance->firstFrameDone = 1;
  return ICERR_OK;
}

LRESULT DrawEnd(CodecInstance* instance) {
  DriverGlobals& g = Globals();
  if (instance->fullScreen) {
    if (g.boardOpen) {
      CallBoardWord(kBoardFullScreen, 1);
      AR_DrawWindows(0);
    }
    instance->fullScreen = 0;
  }
  GiveUpOverlayIfOwner(instance);
  if (instance->drawActive <= 0) return ICERR_ERROR;
  --g.drawSequences;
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
  const DWORD bytes = in->biSize + 4 * in->biClrUsed;
  BITMAPINFOHEADER* out = suggest->lpbiSuggest;
  if (out != nullptr) {
    if (out != in) hmemcpy(out, in, static_cast<LONG>(bytes & 0xFFFF));
    out->biCompression = BI_RGB;
    if (in->biCompression == kFourccRt21) out->biBitCount = 24;
  }
  return static_cast<LRESULT>(bytes);
}

void ReleaseOverlay(CodecInstance* instance) {
  DriverGlobals& g = Globals();
  if (g.boardOpen && instance->overlayTaken) GiveUpOverlayIfOwner(instance);
  // Nothing draws any more: the connection, its selector, brush and table
  // would otherwise outlive every instance, and the module.
  if (g.drawSequences <= 0 && (g.boardOpen || g.uploadTable != nullptr || g.keyBrush)) {
    g.activeDrawInstance = AR_GetDrawInstance();
    DrawDeInitialize();
  }
}
