// zyuv frames to the board, which takes YUV 4:1:1 words as they are: Y in
// bits 7-0 and the pixel's chroma nibble in bits 11-8. Whichever routine
// forms the words, stored rows go top row first; each reaches the board as
// exactly width4 words, the pixels past the last whole group of four sent
// as zero words. Nothing is read beyond the frame's H rows of floor(W / 4)
// groups, and nothing is written without a window.
#pragma once

#include <cstdint>

#include "codec/zyuv_upload_words.h"
#include "platform/platform.h"

// Undoes the delta coding; the chroma nibbles come from the uploadTable
// filled for a zyuv format. Every word goes to the window's first word.
void UploadCompressedRows(FarAddress window, const BITMAPINFOHEADER* format, const void* data, const uint16_t* table,
                          uint16_t width4, CompressedWords convert);

// The groups' words go to offsets 0, 2, 4 and 6, the zero words to offset 0.
void UploadGroupRows(const void* data, FarAddress window, uint16_t width, uint16_t height, uint16_t width4,
                     unsigned groupBytes, GroupWords convert);
