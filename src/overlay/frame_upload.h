// One frame of the draw sequence to the board, by the routine that the
// sequence's uploadFormat names, with the frame's own format for its size.
#pragma once

#include "platform.h"

// True when the data's size (or the format's biSizeImage), where known, is
// below what the upload would read: such a frame is not to be sent.
bool FrameIsShort(const BITMAPINFOHEADER& format, DWORD dataBytes);

// Frames of an uploadFormat without a routine are not sent.
void UploadFrame(const BITMAPINFOHEADER* format, const void* data);
