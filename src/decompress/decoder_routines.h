// The frame decoders as a table, so that the message layer reaches the
// plain routines or their vector twins through one pointer per routine.
#pragma once

#include "decompress/frame_decoders.h"

struct DecoderRoutines {
  decltype(&DecodeCompressedFrame) decodeCompressedFrame;
  decltype(&DecodeTruncatedFrame) decodeTruncatedFrame;
  decltype(&DecodePackedFrame) decodePackedFrame;
};

// The routines of frame_decoders.h.
const DecoderRoutines& PlainDecoders();
// Their AVX2 twins, or null when this build or processor has none.
const DecoderRoutines* VectorDecoders();
// What frames are decoded with: the twins unless there are none or the plain
// routines are forced (PlainPathsForced). Chosen at the first call.
const DecoderRoutines& Decoders();
