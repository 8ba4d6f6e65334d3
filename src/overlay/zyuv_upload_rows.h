// The frame loops of the zyuv uploads, whichever routine forms the words:
// stored rows first to last, each as its groups' words and then the zero
// words that bring it to width4. The arguments are those of zyuv_uploads.h
// with the routine that forms the words.
#pragma once

#include <cstdint>

#include "platform.h"
#include "zyuv_upload_words.h"

// Every word goes to the window's first word.
void UploadCompressedRows(FarAddress window, const BITMAPINFOHEADER* format, const void* data,
                          const uint16_t* table, uint16_t width4, CompressedWords convert);

// The groups' words go to offsets 0, 2, 4 and 6, the zero words to offset 0.
void UploadGroupRows(const void* data, FarAddress window, uint16_t width, uint16_t height, uint16_t width4,
                     unsigned groupBytes, GroupWords convert);
