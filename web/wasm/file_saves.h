// The page's saves of the open file, each written as decode writes it for
// the same file: all frames as an uncompressed AVI file (16-bit as the
// driver gives them, or widened to 24) with every other stream, a Y4M
// stream (4:4:4), or the first sound track as a WAV file. A save runs in
// steps of a few frames, so that the worker can report progress and take
// a cancel between them; an unfinished save leaves no file.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/avi/avi_writer.h"
#include "media/common/file_io.h"
#include "media/image/bitmap.h"
#include "media/video/y4m_header.h"
#include "session/other_streams.h"
#include "web/wasm/opened_file.h"
#include "web/wasm/page_save.h"

enum class SaveKind { Avi16, Avi24, Y4m, Wav };

class FileSave : public PageSave {
 public:
  // Throws ToolError when the output cannot be made (a WAV file of a file
  // without sound, say).
  FileSave(OpenedFile& file, SaveKind kind, const std::string& path);

  // Writes up to `count` more frames; true once the file is complete. A
  // frame the driver refuses ends the save there: the frames before it are
  // kept (a ToolError when there are none), and Problem() says why.
  bool Step(size_t count) override;
  size_t Done() const override { return done_; }
  size_t Total() const { return total_; }
  // After the last step, what went wrong as the tool says it: the damage
  // found, or the frame the driver refused; empty when nothing did.
  const std::string& Problem() const override { return problem_; }

 private:
  void DecodeNext();
  void Finish();

  OpenedFile& file_;
  SaveKind kind_;
  std::string path_;
  OtherStreams others_;
  std::optional<AviWriter> avi_;
  std::optional<OutputFile> stream_;
  Y4mHeader y4m_;
  std::vector<uint8_t> bytes_;
  Bitmap decoded_;
  Bitmap widened_;
  std::vector<uint8_t> frame_;
  size_t done_ = 0;
  size_t total_ = 0;
  std::string problem_;
};
