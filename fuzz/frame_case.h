// One input of the compressor and decompressor fuzzers: the input header's
// fields, the compression setting, how the caller runs the sequence, and the
// bytes that fill the frames (or pictures and colour table).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzzed_system.h"

enum FrameCaseFlags : uint8_t {
  kBeginExplicitly = 1,   // ICM_*_BEGIN before the frames; else the first frame begins
  kQueryBothFormats = 2,  // ICM_*_QUERY with the proposed output as well
  kHurryFirstFrame = 4,   // ICDECOMPRESS_HURRYUP on the first frame
  kEndExplicitly = 8,     // ICM_*_END before the close; else the close ends it
};

struct FrameCase {
  FuzzedHeader header{};
  uint8_t setting = 2;
  uint8_t flags = 0;
  uint8_t frames = 1;  // 1 to 3 frames
  std::span<const uint8_t> payload;
};

inline FrameCase ReadFrameCase(FuzzReader& in) {
  FrameCase c;
  c.header.size = in.Take<uint32_t>();
  c.header.width = in.Take<int32_t>();
  c.header.height = in.Take<int32_t>();
  c.header.bitCount = in.Take<uint16_t>();
  c.header.compression = in.Take<uint32_t>();
  c.header.sizeImage = in.Take<uint32_t>();
  c.header.clrUsed = in.Take<uint32_t>();
  c.setting = in.Take<uint8_t>();
  c.flags = in.Take<uint8_t>();
  c.frames = static_cast<uint8_t>(1 + in.Take<uint8_t>() % 3);
  c.payload = in.Rest();
  return c;
}

inline std::vector<uint8_t> WriteFrameCase(const FrameCase& c) {
  FuzzWriter out;
  out.Put(c.header.size).Put(c.header.width).Put(c.header.height).Put(c.header.bitCount);
  out.Put(c.header.compression).Put(c.header.sizeImage).Put(c.header.clrUsed);
  out.Put(c.setting).Put(c.flags).Put(static_cast<uint8_t>(c.frames - 1)).Append(c.payload);
  return out.Bytes();
}
