// The file the page has open: its AVI input, read in slices from the
// browser's File object (mounted where the worker's file system reads it on
// demand), and a driver session that decodes its frames for the canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/image/bitmap.h"
#include "session/avi_input.h"
#include "session/frame_codec.h"

class OpenedFile {
 public:
  // Throws ToolError when the file is no AVI file with a video stream, and
  // FormatError when the driver refuses its frames.
  explicit OpenedFile(const std::string& path);

  const AviInput& Input() const { return input_; }
  CodecSession& Session() { return session_; }
  // The damage found, in one line for the page; empty for an intact file.
  std::string DamageSummary() const;

  // Decodes frame `index` into RGBA() (top row first, as a canvas takes
  // it). A dropped or lost frame shows the frame before it; a dropped frame
  // with no picture before it is black. Throws FormatError when the driver
  // refuses the frame's bytes; the picture then stays as it was.
  void ShowFrame(size_t index);
  const std::vector<uint8_t>& RGBA() const { return rgba_; }

 private:
  AviInput input_;
  CodecSession session_;
  std::vector<uint8_t> bytes_;
  Bitmap decoded_;
  std::vector<uint8_t> rgba_;
  const AviFrameChunk* shown_ = nullptr;  // the chunk rgba_ holds
  bool anything_shown_ = false;
};

// The driver's bottom-up 16-bit 5-5-5 picture as top-down RGBA, channels
// widened as the tool widens them. `rgba` holds width x height x 4 bytes.
void Rgb555ToRgba(const Bitmap& picture, uint8_t* rgba);
