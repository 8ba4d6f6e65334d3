#include "codec/routine_choice.h"

#include "codec/compressed_encoder_avx2.h"
#include "codec/frame_decoders_avx2.h"
#include "codec/frame_decoders_wasm.h"
#include "codec/rgb_upload_words_avx2.h"
#include "codec/staging_avx2.h"
#include "codec/truncated_packed_encoder_avx2.h"
#include "codec/vector_paths.h"
#include "codec/zyuv_upload_words_avx2.h"

namespace {

constexpr CodecRoutines kPlain{
    EncodeCompressed,
    StageFrom8,
    StageFrom16,
    EncodeTruncatedPacked,
    DecodeCompressedFrame,
    DecodeTruncatedFrame,
    DecodePackedFrame,
    CompressedGroupWords,
    TruncatedWords,
    PackedWords,
    Rgb8Words,
    Rgb16Words,
    Rgb24Words,
    Rgb32Words,
};

}  // namespace

const CodecRoutines& PlainRoutines() { return kPlain; }

const CodecRoutines* VectorRoutines() {
#ifdef VAVIRAVE_AVX2_TWINS
  // Staging from 8-bit input, and the 8 and 16-bit board words, are one
  // table read per pixel: plain loads do that as fast as gathers (measured).
  static constexpr CodecRoutines avx2{
      EncodeCompressedAvx2,
      StageFrom8,
      StageFrom16Avx2,
      EncodeTruncatedPackedAvx2,
      DecodeCompressedFrameAvx2,
      DecodeTruncatedFrameAvx2,
      DecodePackedFrameAvx2,
      CompressedGroupWordsAvx2,
      TruncatedWordsAvx2,
      PackedWordsAvx2,
      Rgb8Words,
      Rgb16Words,
      Rgb24WordsAvx2,
      Rgb32WordsAvx2,
  };
  if (ProcessorHasAvx2()) return &avx2;
#endif
#ifdef VAVIRAVE_WASM_TWINS
  // Only the decoders have twins here: they are what a page showing a file runs.
  static constexpr CodecRoutines wasm = [] {
    CodecRoutines routines = kPlain;
    routines.decodeCompressedFrame = DecodeCompressedFrameWasm;
    routines.decodeTruncatedFrame = DecodeTruncatedFrameWasm;
    routines.decodePackedFrame = DecodePackedFrameWasm;
    return routines;
  }();
  return &wasm;
#endif
  return nullptr;
}

const CodecRoutines& Routines() {
  static const CodecRoutines& chosen = ChooseRoutines(PlainRoutines(), VectorRoutines());
  return chosen;
}
