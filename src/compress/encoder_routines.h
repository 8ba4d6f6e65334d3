// The encoders as a table, so that the message layer reaches the plain
// routines or their vector twins through one pointer per routine.
#pragma once

#include "compress/compressed_encoder.h"
#include "compress/truncated_packed_encoder.h"

struct EncoderRoutines {
  decltype(&EncodeCompressed) encodeCompressed;
  decltype(&StageFrom8) stageFrom8;
  decltype(&StageFrom16) stageFrom16;
  decltype(&EncodeTruncatedPacked) encodeTruncatedPacked;
};

// The routines of compressed_encoder.h and truncated_packed_encoder.h.
const EncoderRoutines& PlainEncoders();
// Their AVX2 twins, or null when this build or processor has none.
const EncoderRoutines* VectorEncoders();
// What frames are coded with: the twins unless there are none or the plain
// routines are forced (PlainPathsForced). Chosen at the first call.
const EncoderRoutines& Encoders();
