// Reading RIFF AVI files (AVI 1.0 and OpenDML): the headers, every stream
// with its 'strh' and 'strf' as found, and where each chunk of every stream
// lies. Chunks are located, not loaded, so files of any size can be read.
//
// A damaged file is recovered as far as the data allows: where walking
// 'movi' meets a damaged chunk, the reader looks for the next plausible
// chunk header of a known stream and goes on from there, and the indexes
// ('idx1', OpenDML 'indx'/'ix##') place the chunks of the damaged stretch
// and of parts the walk never reached. A frame known to have been there but
// not found is listed as lost, so that timing can be kept. Every size in
// the headers is a claim checked against what follows it (a capture program
// that died leaves them as they were at its start): the headers are walked
// by their chunks (header_walk.h), and a RIFF part or 'movi' list whose
// size ends inside its chunks goes on to the end of the file or part.
// `problems` says where and what the damage was. The chunk ids it lists are
// read with chunk_ids.h, which comes with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/avi/avi_headers.h"
#include "media/avi/avi_problem.h"
#include "media/avi/byte_source.h"
#include "media/avi/chunk_ids.h"

struct AviFrameChunk {
  uint64_t offset = 0;  // of the chunk's data, after its 8-byte header
  uint32_t size = 0;
  uint32_t chunkId = 0;  // "00dc", "01wb", ...
  unsigned stream = 0;   // the stream the id names
  bool keyframe = true;  // from the index; true when there is none
  // Known from an index or a damaged stretch, but not found: no bytes
  // (size 0); a lost frame shows the frame before it.
  bool lost = false;
  // The size an index gives a lost chunk (0 when unknown): the room a lost
  // stretch of sound took, to fill with silence.
  uint32_t lostBytes = 0;
  bool listed = false;  // named by an index entry
};

enum class AviIndexKind {
  None,          // chunks found by walking 'movi' only
  Idx1FromMovi,  // 'idx1', offsets counted from the 'movi' list type
  Idx1Absolute,  // 'idx1', offsets counted from the start of the file
  OpenDml,       // 'indx' super index with 'ix##' standard indexes
};

// One stream of the 'hdrl' list, its chunks kept as found so that a writer
// can copy the stream unchanged.
struct AviStream {
  AviStreamHeader header;
  std::vector<uint8_t> format;  // 'strf'
  std::vector<uint8_t> name;    // 'strn', empty when absent
  std::vector<uint8_t> data;    // 'strd' (codec settings), empty when absent
};

struct AviContents {
  AviMainHeader mainHeader;
  std::vector<AviStream> streams;
  std::optional<unsigned> videoStream;  // the first 'vids' stream with a bitmap format
  VideoStreamFormat videoFormat;
  uint32_t riffCount = 0;           // 1 for AVI 1.0, more when OpenDML 'AVIX' parts follow
  uint32_t openDmlTotalFrames = 0;  // from 'dmlh', 0 when absent
  AviIndexKind index = AviIndexKind::None;
  // Every chunk of every stream in file order, palette changes and lost
  // chunks included.
  std::vector<AviFrameChunk> chunks;
  // The video stream's frames in order: its chunks without palette changes.
  std::vector<AviFrameChunk> frames;
  std::vector<AviProblem> problems;  // empty for an intact file
  // Video frame chunks found in 'movi' that neither a whole index nor (for
  // a file without one) the stream header lists: damage, left out of
  // `chunks` and `frames` unless the reader was asked to take them.
  size_t unlistedFrames = 0;
  bool unlistedTaken = false;
};

struct AviReadOptions {
  // Take the frame chunks that neither the index nor the stream header
  // lists, as found.
  bool takeUnlisted = false;
};

// Throws FormatError when the bytes do not begin as a RIFF AVI file at all;
// any later damage is reported in `problems`.
AviContents ReadAviContents(const ByteSource& source, const AviReadOptions& options = {});
// The same for the headers alone, up to the 'movi' list (`source` may end
// there): for data read as it arrives, whose chunks and indexes are yet to
// come and cannot be judged against it.
AviContents ReadAviHeaders(const ByteSource& source);

// The frames the headers announce: the video stream's length, or the OpenDML
// total where that is larger; 0 when there is no video stream.
uint64_t AnnouncedFrames(const AviContents& contents);
// How many of `frames` are lost.
size_t LostFrames(const AviContents& contents);

// The chunk's bytes (they lie inside the source: the reader checked).
void ReadFrameBytes(const ByteSource& source, const AviFrameChunk& frame, std::vector<uint8_t>& bytes);

// "offset 1234: reason" for messages.
std::string DescribeProblem(const AviProblem& problem);
