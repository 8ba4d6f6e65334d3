// RGB frames to the board: each pixel becomes a board RGB word, written row
// by row, top row first, into the frame-buffer window. Interrupts are masked
// and the window opened (register 21 bit 5) for each row; the board keeps
// the window closed after the frame.
#pragma once

#include <cstdint>

#include "platform.h"

// window: the frame-buffer window at offset 0; format and data: the frame;
// table: the sequence's uploadTable, which 8 and 16-bit pixels go through;
// port: boardPort; width4: the board's row length. Rows shorter than width4
// are filled with zero words. Nothing is written when the format, the data,
// the window (or the table it needs) is missing, or the frame is empty.
void UploadRgb8(FarAddress window, const BITMAPINFOHEADER* format, const void* data, const uint16_t* table,
                WORD port, uint16_t width4);
void UploadRgb16(FarAddress window, const BITMAPINFOHEADER* format, const void* data, const uint16_t* table,
                 WORD port, uint16_t width4);
void UploadRgb24(FarAddress window, const BITMAPINFOHEADER* format, const void* data, WORD port,
                 uint16_t width4);
void UploadRgb32(FarAddress window, const BITMAPINFOHEADER* format, const void* data, WORD port,
                 uint16_t width4);
