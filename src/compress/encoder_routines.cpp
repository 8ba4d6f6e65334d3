/*
 * Builds a constant table of plain encoders and, where the build allows, one of AVX2 twins, and
 * settles on one of them for the life of the module.
 */
#include "compress/encoder_routines.h"

#include "common/vector_paths.h"
#include "compress/compressed_encoder_avx2.h"
#include "compress/staging_avx2.h"
#include "compress/truncated_packed_encoder_avx2.h"

const EncoderRoutines& PlainEncoders() {
  static constexpr EncoderRoutines plain{EncodeCompressed, StageFrom8, StageFrom16, EncodeTruncatedPacked};
  return plain;
}

const EncoderRoutines* VectorEncoders() {
#ifdef VAVIRAVE_AVX2_TWINS
  // Staging from 8-bit input is one colour-table read per pixel.
  static constexpr EncoderRoutines avx2{EncodeCompressedAvx2, StageFrom8, StageFrom16Avx2,
                                        EncodeTruncatedPackedAvx2};
  if (ProcessorHasAvx2()) return &avx2;
#endif
  return nullptr;
}

const EncoderRoutines& Encoders() {
  // The null test comes before the dereference, and the static keeps the first result: a later
  // change in what PlainPathsForced answers has no effect.
  static const EncoderRoutines& chosen =
      PlainPathsForced() || VectorEncoders() == nullptr ? PlainEncoders() : *VectorEncoders();
  return chosen;
}
