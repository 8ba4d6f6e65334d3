// One frame of the draw sequence to the board, by the routine that the
// sequence's uploadFormat names, with the frame's own format for its size.
#pragma once

#include <cstdint>

#include "codec/routine_choice.h"
#include "platform/platform.h"

// The uploads take the low 16 bits of the format's width and height and
// read an RGB frame bottom-up: a negative width or height (a top-down DIB)
// would have them read rows far outside the caller's frame.
inline bool FrameSizeUploadable(const BITMAPINFOHEADER& format) { return format.biWidth >= 0 && format.biHeight >= 0; }

// True when the data's size (or the format's biSizeImage), where known, is
// below what the upload would read: such a frame is not to be sent.
bool FrameIsShort(const BITMAPINFOHEADER& format, DWORD dataBytes);

// Frames of an uploadFormat without a routine are not sent.
void UploadFrame(const BITMAPINFOHEADER* format, const void* data);

// Where a sequence's frames go: the frame-buffer window, the sequence's
// uploadTable (read for 8 and 16-bit pixels and Compressed chroma), the
// board's port and its row length.
struct UploadTarget {
  FarAddress window;
  const uint16_t* table;
  WORD port;
  uint16_t width4;
};

// UploadFrame with the routines and the target given, for the tests and
// benchmarks that compare the plain routines with their twins. Nothing is
// written without a format, its data or a window.
void UploadFrameWith(const CodecRoutines& routines, uint16_t uploadFormat, const UploadTarget& target,
                     const BITMAPINFOHEADER* format, const void* data);
