/*
 * Holds the plain frame decoders and their AVX2 twins as constant tables and hands out whichever
 * the first call of Decoders settled on.
 */
#include "decompress/decoder_routines.h"

#include "common/vector_paths.h"
#include "decompress/frame_decoders_avx2.h"

const DecoderRoutines& PlainDecoders() {
  static constexpr DecoderRoutines plain{DecodeCompressedFrame, DecodeTruncatedFrame,
                                         DecodePackedFrame};
  return plain;
}

const DecoderRoutines* VectorDecoders() {
#ifdef VAVIRAVE_AVX2_TWINS
  static constexpr DecoderRoutines avx2{DecodeCompressedFrameAvx2, DecodeTruncatedFrameAvx2,
                                        DecodePackedFrameAvx2};
  if (ProcessorHasAvx2()) return &avx2;
#endif
  return nullptr;
}

const DecoderRoutines& Decoders() {
  // Forcing the plain paths is tested first, and VectorDecoders is then not called; the static
  // keeps the result for later calls.
  static const DecoderRoutines& chosen =
      PlainPathsForced() || VectorDecoders() == nullptr ? PlainDecoders() : *VectorDecoders();
  return chosen;
}
