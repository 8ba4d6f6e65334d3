// zyuvdec: zyuv and ZUDA frames to RGB through the driver. Each instance
// loads its own copy of the driver module and opens its own decompressor, as
// each of the tool's workers does: ICDecompressBegin when the caps arrive,
// one ICDecompress per frame, ICDecompressEnd and ICClose at stop. The
// output is the driver's own 16-bit 5-5-5 picture (RGB15) or, when
// downstream asks, 24-bit BGR or RGB widened as the tool widens.
#pragma once

#include <gst/gst.h>

inline constexpr char kDecoderName[] = "zyuvdec";

GType ZyuvDecGetType();
