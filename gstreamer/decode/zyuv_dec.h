// zyuvdec: zyuv and ZUDA frames to RGB through the driver. Each of its
// workers (the threads property) loads its own copy of the driver module and
// opens its own decompressor, as each of the tool's workers does:
// ICDecompressBegin when the caps arrive, one ICDecompress per band of a
// frame's rows, ICDecompressEnd and ICClose at stop. The output is the
// driver's own 16-bit 5-5-5 picture (RGB15) or, when downstream asks,
// 24-bit BGR or RGB widened as the tool widens, decoded into the downstream
// buffer and pushed in frame order.
#pragma once

#include <gst/gst.h>

inline constexpr char kDecoderName[] = "zyuvdec";

GType ZyuvDecGetType();
