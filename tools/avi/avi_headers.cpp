/*
 * Converts the AVI main and stream headers between their little-endian bytes in a file and the
 * structs the program uses. Fields are moved one by one, so neither struct padding nor the byte
 * order of the machine matters. The Load functions read at fixed offsets and check no length, so
 * the caller must supply enough bytes. The Append functions must write the fields in the order of
 * those offsets.
 */
#include "avi/avi_headers.h"

#include "common/little_endian.h"

AviMainHeader LoadAviMainHeader(const uint8_t* b) {
  AviMainHeader h;
  h.microSecPerFrame = LoadLe32(b);
  h.maxBytesPerSec = LoadLe32(b + 4);
  h.paddingGranularity = LoadLe32(b + 8);
  h.flags = LoadLe32(b + 12);
  h.totalFrames = LoadLe32(b + 16);
  h.initialFrames = LoadLe32(b + 20);
  h.streams = LoadLe32(b + 24);
  h.suggestedBufferSize = LoadLe32(b + 28);
  h.width = LoadLe32(b + 32);
  h.height = LoadLe32(b + 36);
  return h;  // bytes 40 to 55 are reserved
}

// Ten fields and four reserved zeros make 56 bytes.
void AppendAviMainHeader(std::vector<uint8_t>& out, const AviMainHeader& h) {
  for (uint32_t field : {h.microSecPerFrame, h.maxBytesPerSec, h.paddingGranularity, h.flags, h.totalFrames,
                         h.initialFrames, h.streams, h.suggestedBufferSize, h.width, h.height, 0u, 0u, 0u, 0u}) {
    AppendLe32(out, field);
  }
}

// At least 48 bytes must be readable at `b`, whatever `size` says.
AviStreamHeader LoadAviStreamHeader(const uint8_t* b, uint32_t size) {
  AviStreamHeader h;
  h.fccType = LoadLe32(b);
  h.fccHandler = LoadLe32(b + 4);
  h.flags = LoadLe32(b + 8);
  h.priority = LoadLe16(b + 12);
  h.language = LoadLe16(b + 14);
  h.initialFrames = LoadLe32(b + 16);
  h.scale = LoadLe32(b + 20);
  h.rate = LoadLe32(b + 24);
  h.start = LoadLe32(b + 28);
  h.length = LoadLe32(b + 32);
  h.suggestedBufferSize = LoadLe32(b + 36);
  h.quality = LoadLe32(b + 40);
  h.sampleSize = LoadLe32(b + 44);
  // A shorter header lacks the frame rectangle, whose fields then keep their defaults.
  if (size >= kAviStreamHeaderBytes) {
    h.frameLeft = static_cast<int16_t>(LoadLe16(b + 48));
    h.frameTop = static_cast<int16_t>(LoadLe16(b + 50));
    h.frameRight = static_cast<int16_t>(LoadLe16(b + 52));
    h.frameBottom = static_cast<int16_t>(LoadLe16(b + 54));
  }
  return h;
}

void AppendAviStreamHeader(std::vector<uint8_t>& out, const AviStreamHeader& h) {
  AppendLe32(out, h.fccType);
  AppendLe32(out, h.fccHandler);
  AppendLe32(out, h.flags);
  AppendLe16(out, h.priority);
  AppendLe16(out, h.language);
  for (uint32_t field : {h.initialFrames, h.scale, h.rate, h.start, h.length, h.suggestedBufferSize, h.quality,
                         h.sampleSize}) {
    AppendLe32(out, field);
  }
  // The edges are signed: -1 is stored as 0xFFFF, and loading casts it back.
  for (int16_t edge : {h.frameLeft, h.frameTop, h.frameRight, h.frameBottom}) {
    AppendLe16(out, static_cast<uint16_t>(edge));
  }
}
