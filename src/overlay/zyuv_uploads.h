// zyuv frames to the board, which takes YUV 4:1:1 words as they are: Y in
// bits 7-0 and the pixel's chroma nibble in bits 11-8. Stored rows go top
// row first; each reaches the board as exactly width4 words, the pixels
// past the last whole group of four sent as zero words. Nothing is read
// beyond the frame's H rows of floor(W / 4) groups, and nothing is written
// without a window.
#pragma once

#include <cstdint>

#include "platform.h"

// Undoes the delta coding; the chroma nibbles come from the uploadTable
// filled for a zyuv format. Every word goes to offset 0 of the window.
void UploadCompressedFrame(FarAddress window, const BITMAPINFOHEADER* format, const void* data,
                           const uint16_t* table, uint16_t width4);

// The four words of a group go to offsets 0, 2, 4 and 6.
void UploadTruncatedFrame(const void* data, FarAddress window, uint16_t width, uint16_t height,
                          uint16_t width4);
void UploadPackedFrame(const void* data, FarAddress window, uint16_t width, uint16_t height, uint16_t width4);
