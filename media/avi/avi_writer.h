// Writing a video AVI file, with any other streams copied beside the video:
// AVI 1.0 with an 'idx1' index of every chunk, going on in OpenDML 'AVIX'
// parts (with an 'indx' super index and 'ix##' standard indexes for each
// stream) once the file would pass `riffLimit`. The video is stream 0, the
// others follow in the order given. The file appears under its name only
// when Finish succeeds.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media/avi/avi_headers.h"
#include "media/avi/avi_reader.h"
#include "media/common/file_io.h"

constexpr uint64_t kDefaultRiffLimit = uint64_t{1} << 30;
// The streams a file written here may have, the video with the others.
constexpr size_t kAviWriterMaxStreams = 100;

struct AviWriterSettings {
  VideoStreamFormat format;
  uint32_t fccHandler = 0;  // the stream's codec, e.g. 'zyuv'
  uint32_t rate = 25;       // frames per second is rate / scale
  uint32_t scale = 1;
  // The video stream's 'strd' (codec settings) and 'strn' (name), written
  // when not empty.
  std::vector<uint8_t> videoData;
  std::vector<uint8_t> videoName;
  // Streams 1, 2, ...: their 'strh', 'strf', 'strn' and 'strd' written as
  // given (sound, text, anything else).
  std::vector<AviStream> otherStreams;
  // The most bytes one RIFF part may take; a parameter so that tests can
  // reach the OpenDML layout with small files.
  uint64_t riffLimit = kDefaultRiffLimit;
};

// The bytes a file of `frames` frames of `frameBytes` each will take,
// headers and indexes included, rounded up: what must be free to write it.
uint64_t AviFileBytes(uint64_t frameBytes, uint64_t frames);

class AviWriter {
 public:
  // Throws ToolError when the output cannot be created.
  AviWriter(const std::string& path, AviWriterSettings settings);

  // `chunkId` names stream 0 ("00dc", "00uv", ...), as a compressor's ckid
  // does; anything else is a caller error (std::invalid_argument).
  void WriteFrame(std::span<const uint8_t> data, uint32_t chunkId, bool keyframe);
  // A chunk of another stream: `chunkId` names that stream ("01wb").
  void WriteChunk(std::span<const uint8_t> data, uint32_t chunkId, bool keyframe);
  // Writes the indexes and final headers and puts the file in place.
  void Finish();

 private:
  struct ChunkEntry {
    uint64_t offset;  // of the chunk header
    uint32_t size;
    uint32_t chunkId;
    unsigned stream;
    bool keyframe;
  };
  struct StandardIndex {
    uint64_t position = 0;
    uint32_t bytes = 0;
    uint32_t duration = 0;  // in the stream's time units
  };
  struct RiffPart {
    uint64_t position;                   // of 'RIFF'
    uint64_t moviPosition;               // of its 'LIST movi'
    size_t firstChunk;                   // index into chunks_
    std::vector<StandardIndex> indexes;  // one per stream
  };

  size_t StreamCount() const { return 1 + settings_.otherStreams.size(); }
  // The whole 'LIST hdrl' as it stands: written first with what is known,
  // rewritten in place by Finish (same size: the OpenDML chunks replace
  // 'JUNK' of their size).
  std::vector<uint8_t> HeaderList() const;
  void AppendStreamList(std::vector<uint8_t>& out, unsigned stream) const;
  void BeginRiffPart(uint32_t form);
  void EndRiffPart();
  void WriteStandardIndex(RiffPart& part, unsigned stream);
  void WriteIdx1();
  void PatchSize(uint64_t chunkPosition, uint64_t endPosition);
  // Bytes the part's indexes will take with `chunks` chunks in it.
  uint64_t IndexBytes(const RiffPart& part, size_t chunks) const;
  void Write(std::span<const uint8_t> data, uint32_t chunkId, unsigned stream, bool keyframe);
  // Time units a chunk of the stream takes: a frame, or its samples.
  uint32_t Duration(unsigned stream, uint32_t bytes) const;

  AviWriterSettings settings_;
  OutputFile file_;
  std::vector<ChunkEntry> chunks_;
  std::vector<RiffPart> parts_;
  std::vector<uint32_t> streamChunkIds_;  // the first chunk id of each stream
  std::vector<uint32_t> largestChunk_;    // per stream
  bool openDml_ = false;
  bool finished_ = false;
};
