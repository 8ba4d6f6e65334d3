// The fixed-size headers of an AVI file's 'hdrl' list, as plain records.
#pragma once

#include <cstdint>
#include <vector>

#include "media/common/bitmap_info_header.h"

constexpr uint32_t kAviMainHeaderBytes = 56;
constexpr uint32_t kAviStreamHeaderBytes = 56;
// Some writers leave out the frame rectangle at the end of 'strh'.
constexpr uint32_t kAviStreamHeaderMinBytes = 48;

struct AviMainHeader {  // 'avih'
  uint32_t microSecPerFrame = 0;
  uint32_t maxBytesPerSec = 0;
  uint32_t paddingGranularity = 0;
  uint32_t flags = 0;
  uint32_t totalFrames = 0;
  uint32_t initialFrames = 0;
  uint32_t streams = 0;
  uint32_t suggestedBufferSize = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

struct AviStreamHeader {  // 'strh'
  uint32_t fccType = 0;
  uint32_t fccHandler = 0;
  uint32_t flags = 0;
  uint16_t priority = 0;
  uint16_t language = 0;
  uint32_t initialFrames = 0;
  uint32_t scale = 1;
  uint32_t rate = 0;
  uint32_t start = 0;
  uint32_t length = 0;
  uint32_t suggestedBufferSize = 0;
  uint32_t quality = 0;
  uint32_t sampleSize = 0;
  int16_t frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
  bool operator==(const AviStreamHeader&) const = default;
};

// A video stream's 'strf': the bitmap header and whatever follows it (the
// colour table of palettised formats).
struct VideoStreamFormat {
  BitmapInfoHeader header;
  std::vector<uint8_t> colourTable;
};

// `bytes` holds kAviMainHeaderBytes.
AviMainHeader LoadAviMainHeader(const uint8_t* bytes);
void AppendAviMainHeader(std::vector<uint8_t>& out, const AviMainHeader& header);
// `size` is at least kAviStreamHeaderMinBytes; a missing rectangle reads as 0.
AviStreamHeader LoadAviStreamHeader(const uint8_t* bytes, uint32_t size);
void AppendAviStreamHeader(std::vector<uint8_t>& out, const AviStreamHeader& header);
