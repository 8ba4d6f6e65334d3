// A Y4M stream read frame by frame from a file or a pipe, each frame turned
// into a 24-bit picture.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "media/image/bitmap.h"
#include "media/video/y4m_header.h"

class Y4mReader {
 public:
  // Reads the header; throws ToolError naming `name` when it is none this
  // reader takes.
  Y4mReader(std::istream& in, std::string name);

  const Y4mHeader& Header() const { return header_; }
  // The next frame into `rgb24` (storage kept); false at the end of the
  // stream. Throws DamagedFrame for a frame cut short or without its
  // "FRAME" line: the frames before it are intact.
  bool Next(Bitmap& rgb24);
  // The same, the frame's planes as they are (Y4mPlaneBytes of them), for
  // a caller that converts them elsewhere (on its workers).
  bool NextPlanes(std::vector<uint8_t>& planes);
  size_t FramesRead() const { return frames_; }

 private:
  // A line up to its newline, at most kY4mMaxLine bytes; false at the end.
  bool ReadLine(std::string& line, bool& cut);

  std::istream& in_;
  std::string name_;
  Y4mHeader header_;
  uint64_t offset_ = 0;
  size_t frames_ = 0;
  std::string line_;
  std::vector<uint8_t> planes_;
};
