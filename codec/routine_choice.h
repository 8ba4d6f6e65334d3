// Every routine a frame loop runs, as one table, so that the message layer
// and the uploads reach the plain routines or their vector twins through
// one pointer per routine, chosen once for the whole process.
#pragma once

#include "codec/compressed_encoder.h"
#include "codec/frame_decoders.h"
#include "codec/rgb_upload_words.h"
#include "codec/staging.h"
#include "codec/truncated_packed_encoder.h"
#include "codec/zyuv_upload_words.h"

struct CodecRoutines {
  // Encoders and the staging of 8 and 16-bit input.
  decltype(&EncodeCompressed) encodeCompressed;
  decltype(&StageFrom8) stageFrom8;
  decltype(&StageFrom16) stageFrom16;
  decltype(&EncodeTruncatedPacked) encodeTruncatedPacked;
  // Frame decoders.
  decltype(&DecodeCompressedFrame) decodeCompressedFrame;
  decltype(&DecodeTruncatedFrame) decodeTruncatedFrame;
  decltype(&DecodePackedFrame) decodePackedFrame;
  // The board words of the overlay uploads.
  CompressedWords compressedWords;
  GroupWords truncatedWords;
  GroupWords packedWords;
  RgbWords rgb8Words;
  RgbWords rgb16Words;
  RgbWords rgb24Words;
  RgbWords rgb32Words;
};

// The plain routines, which state each format readably.
const CodecRoutines& PlainRoutines();
// Their twins (the plain routine where one has none), or null when this
// build or processor has none. Twins write the same bytes as the plain
// routines for every input and leave the same bytes untouched.
const CodecRoutines* VectorRoutines();
// What frames are coded with: the twins unless there are none or the plain
// routines are forced (PlainPathsForced). Chosen at the first call.
const CodecRoutines& Routines();
