// The ICM decompression messages: zyuv and "ZUDA" frames to 16-bit RGB.
#pragma once

#include "driver/state/codec_instance.h"

LRESULT DecompressQuery(CodecInstance* instance, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output);
// With a null output this answers the byte count that the header and colour table need; otherwise
// it fills output and returns ICERR_OK.
LRESULT DecompressGetFormat(CodecInstance* instance, const BITMAPINFOHEADER* input, BITMAPINFOHEADER* output);
LRESULT DecompressGetPalette(CodecInstance* instance, const BITMAPINFOHEADER* input, BITMAPINFOHEADER* output);
LRESULT DecompressBegin(CodecInstance* instance, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output);
LRESULT Decompress(CodecInstance* instance, ICDECOMPRESS* frame, LPARAM size);
// Undoes one DecompressBegin; the last one releases the shared table and buffer. Returns
// ICERR_ERROR when no sequence is active.
LRESULT DecompressEnd(CodecInstance* instance);
