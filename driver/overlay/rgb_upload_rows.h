// The frame loop of the RGB uploads, whichever routine converts the pixels:
// rows top row first, each with interrupts masked and the board's window
// open (register 21 bit 5), the row's words and then its fill of zero words,
// all to the window's first word.
#pragma once

#include <cstdint>

#include "codec/rgb_upload_words.h"
#include "platform/platform.h"

// window: the frame-buffer window at offset 0; format and data: the frame;
// table: the sequence's uploadTable, which 8 and 16-bit pixels go through;
// port: boardPort; width4: the board's row length; the depth and the
// routine that converts its pixels. Nothing is written when the format,
// the data, the window (or for 8 and 16 bits the table) is missing, or the
// frame is empty.
void UploadRgbRows(FarAddress window, const BITMAPINFOHEADER* format, const void* data, const uint16_t* table,
                   WORD port, uint16_t width4, unsigned bytesPerPixel, RgbWords convert);
