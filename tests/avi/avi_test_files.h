// Small AVI files for the reader's and writer's tests, written by the
// writer into memory-sized files, and hand-made RIFF pieces for the layouts
// the writer never makes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "media/avi/avi_writer.h"
#include "media/avi/riff_ids.h"
#include "media/common/file_io.h"
#include "media/common/little_endian.h"

struct TestFrame {
  std::vector<uint8_t> data;
  uint32_t chunkId;
  bool keyframe;
};

// Frames of varied sizes (odd ones too, for the pad bytes), ids and flags.
inline std::vector<TestFrame> TestFrames(size_t count, size_t baseSize) {
  std::vector<TestFrame> frames;
  for (size_t i = 0; i < count; ++i) {
    std::vector<uint8_t> data(baseSize + i * 13 % 29);
    for (size_t j = 0; j < data.size(); ++j) data[j] = static_cast<uint8_t>(i * 17 + j);
    frames.push_back({data, StreamChunkId(0, i % 3 == 0 ? 'u' : 'd', i % 3 == 0 ? 'v' : 'c'), i % 4 != 1});
  }
  return frames;
}

inline AviWriterSettings TestSettings(uint64_t riffLimit = kDefaultRiffLimit) {
  AviWriterSettings settings;
  settings.format.header.biWidth = 8;
  settings.format.header.biHeight = 4;
  settings.format.header.biBitCount = 8;
  settings.format.header.biClrUsed = 256;
  settings.format.colourTable.resize(1024);
  for (size_t i = 0; i < 1024; ++i) settings.format.colourTable[i] = static_cast<uint8_t>(i * 3);
  settings.fccHandler = MakeFourCC('z', 'y', 'u', 'v');
  settings.rate = 30000;
  settings.scale = 1001;
  settings.riffLimit = riffLimit;
  return settings;
}

inline std::vector<uint8_t> WriteTestAvi(const std::string& path, const std::vector<TestFrame>& frames,
                                         const AviWriterSettings& settings) {
  AviWriter writer(path, settings);
  for (const TestFrame& frame : frames) writer.WriteFrame(frame.data, frame.chunkId, frame.keyframe);
  writer.Finish();
  return ReadFileBytes(path);
}

// The position of the first occurrence of a chunk id in the file.
inline size_t FindId(const std::vector<uint8_t>& file, uint32_t id, size_t from = 0) {
  for (size_t i = from; i + 4 <= file.size(); ++i) {
    if (LoadLe32(file.data() + i) == id) return i;
  }
  return file.size();
}

// Hand-made RIFF pieces: a chunk is its id, size, data and pad byte.
inline std::vector<uint8_t> Chunk(uint32_t id, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out(8 + data.size() + (data.size() & 1), 0);
  StoreLe32(out.data(), id);
  StoreLe32(out.data() + 4, static_cast<uint32_t>(data.size()));
  std::copy(data.begin(), data.end(), out.begin() + 8);
  return out;
}

inline std::vector<uint8_t> List(uint32_t outer, uint32_t type, const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> data;
  AppendLe32(data, type);
  for (const auto& chunk : chunks) data.insert(data.end(), chunk.begin(), chunk.end());
  return Chunk(outer, data);
}
