#include "decompress/decoder_routines.h"

#include "common/vector_paths.h"
#include "decompress/frame_decoders_avx2.h"

const DecoderRoutines& PlainDecoders() {
  static constexpr DecoderRoutines plain{DecodeCompressedFrame, UnpackTruncatedFrame,
                                         UnpackPackedFrame, ConvertUnpackedFrame};
  return plain;
}

const DecoderRoutines* VectorDecoders() {
#ifdef VAVIRAVE_AVX2_TWINS
  static constexpr DecoderRoutines avx2{DecodeCompressedFrameAvx2, UnpackTruncatedFrameAvx2,
                                        UnpackPackedFrameAvx2, ConvertUnpackedFrameAvx2};
  if (ProcessorHasAvx2()) return &avx2;
#endif
  return nullptr;
}

const DecoderRoutines& Decoders() {
  static const DecoderRoutines& chosen =
      PlainPathsForced() || VectorDecoders() == nullptr ? PlainDecoders() : *VectorDecoders();
  return chosen;
}
