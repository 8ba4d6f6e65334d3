// An AVI file opened for the frames of its video stream, as encode, decode
// and info read it; dropped and lost frames show the picture before them
// (frame_pictures.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "media/avi/avi_reader.h"
#include "media/avi/byte_source.h"
#include "session/encoded_frame_source.h"
#include "session/frame_pictures.h"
#include "session/frame_rate.h"

class AviInput final : public EncodedFrameSource {
 public:
  // Throws ToolError when the file is no AVI file or has no video stream.
  explicit AviInput(const std::string& path, const AviReadOptions& options = {});
  AviInput(const AviInput&) = delete;
  AviInput& operator=(const AviInput&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& Name() const override { return path_; }
  uint64_t FileSize() const { return source_.Size(); }
  const AviContents& Contents() const { return contents_; }
  const BitmapInfoHeader& Format() const override { return contents_.videoFormat.header; }
  const AviStreamHeader& VideoStream() const { return contents_.streams[*contents_.videoStream].header; }
  FrameRate Rate() const;

  size_t FrameCount() const override { return contents_.frames.size(); }
  // The chunk whose picture frame `index` shows, or null for the dropped
  // frames before the first chunk with data.
  const AviFrameChunk* PictureOf(size_t index) const;
  // The chunk's bytes into `bytes` (resized, storage kept); safe to call
  // from several threads at once.
  void Read(const AviFrameChunk& chunk, std::span<uint8_t> bytes) const;
  bool ReadFrame(size_t index, std::vector<uint8_t>& bytes) const override;
  // Any chunk's bytes, of any stream, into `bytes` (resized, storage kept).
  void ReadChunk(const AviFrameChunk& chunk, std::vector<uint8_t>& bytes) const {
    ReadFrameBytes(source_, chunk, bytes);
  }
  std::string Where(size_t index) const override;

 private:
  std::string path_;
  FileSource source_;
  AviContents contents_;
  FramePictures pictures_;
};
