// The ICM compression messages: which RGB inputs can be coded, the zyuv
// format proposed for them, and the compression sequence.
#pragma once

#include "driver/state/codec_instance.h"

LRESULT CompressQuery(CodecInstance* instance, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output);
LRESULT CompressGetFormat(CodecInstance* instance, const BITMAPINFOHEADER* input, BITMAPINFOHEADER* output);
LRESULT CompressGetSize(CodecInstance* instance, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output);
LRESULT CompressBegin(CodecInstance* instance, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output);
LRESULT Compress(CodecInstance* instance, ICCOMPRESS* frame, LPARAM size);
LRESULT CompressEnd(CodecInstance* instance);
