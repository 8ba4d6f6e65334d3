// Writing a one-stream video AVI file: AVI 1.0 with an 'idx1' index, going
// on in OpenDML 'AVIX' parts (with 'indx'/'ix00' indexes) once the file
// would pass `riffLimit`. The file appears under its name only when Finish
// succeeds.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "avi/avi_headers.h"
#include "common/file_io.h"

constexpr uint64_t kDefaultRiffLimit = uint64_t{1} << 30;

struct AviWriterSettings {
  VideoStreamFormat format;
  uint32_t fccHandler = 0;  // the stream's codec, e.g. 'zyuv'
  uint32_t rate = 25;       // frames per second is rate / scale
  uint32_t scale = 1;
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
  // Writes the indexes and final headers and puts the file in place.
  void Finish();

 private:
  struct FrameEntry {
    uint64_t offset;  // of the chunk header
    uint32_t size;
    uint32_t chunkId;
    bool keyframe;
  };
  struct RiffPart {
    uint64_t position;      // of 'RIFF'
    uint64_t moviPosition;  // of its 'LIST movi'
    size_t firstFrame;      // index into frames_
    uint64_t standardIndexPosition = 0;
    uint32_t standardIndexBytes = 0;
  };

  // The whole 'LIST hdrl' as it stands: written first with what is known,
  // rewritten in place by Finish (same size: the OpenDML chunks replace
  // 'JUNK' of their size).
  std::vector<uint8_t> HeaderList() const;
  void BeginRiffPart(uint32_t form);
  void EndRiffPart();
  void WriteStandardIndex(RiffPart& part);
  void WriteIdx1();
  void PatchSize(uint64_t chunkPosition, uint64_t endPosition);
  // Bytes the part's indexes will take with `frames` frames in it.
  uint64_t IndexBytes(const RiffPart& part, size_t frames) const;

  AviWriterSettings settings_;
  OutputFile file_;
  std::vector<FrameEntry> frames_;
  std::vector<RiffPart> parts_;
  bool openDml_ = false;
  bool finished_ = false;
  uint32_t largestFrame_ = 0;
  uint32_t streamChunkId_ = 0;
};
