/*
 * Writes the open file's frames, or its sound, to one output file a few frames at a time. The
 * constructor opens the writer that the kind calls for, and each step decodes, converts and writes
 * from done_ onwards. Reaching total_, or a frame the driver refuses after the first, finishes the
 * output. A sound save takes a single step and decodes no frame.
 */
#include "web/wasm/file_saves.h"

#include <algorithm>

#include "media/avi/riff_ids.h"
#include "media/common/counted.h"
#include "media/common/tool_error.h"
#include "media/image/rgb24.h"
#include "media/video/y4m_frames.h"
#include "session/decoded_stream.h"

FileSave::FileSave(OpenedFile& file, SaveKind kind, const std::string& path)
    : file_(file), kind_(kind), path_(path), others_(file.Input()) {
  const AviInput& input = file.Input();
  // A WAV file counts as one unit, so its progress goes from 0 straight to 1.
  total_ = kind == SaveKind::Wav ? 1 : input.FrameCount();
  switch (kind) {
    case SaveKind::Avi16:
    case SaveKind::Avi24: {
      AviWriterSettings settings = DecodedStream(input, kind == SaveKind::Avi16 ? 16 : 24);
      settings.otherStreams = others_.Streams();
      avi_.emplace(path, settings);
      break;
    }
    case SaveKind::Y4m: {
      y4m_.width = static_cast<uint32_t>(input.Format().biWidth);
      y4m_.height = static_cast<uint32_t>(input.Format().biHeight);
      SetY4mRate(y4m_, input.Rate().rate, input.Rate().scale);
      // What the tool writes by default, and every encoder takes.
      y4m_.chroma = Y4mChroma::C420;
      stream_.emplace(path);
      const std::string line = FormatY4mHeader(y4m_);
      stream_->Write({reinterpret_cast<const uint8_t*>(line.data()), line.size()});
      break;
    }
    case SaveKind::Wav:
      if (!others_.HasSound()) throw ToolError(input.Name(), "has no audio stream");
      break;
  }
}

void FileSave::DecodeNext() {
  const AviInput& input = file_.Input();
  if (!input.ReadFrame(done_, bytes_)) {
    // Black, as decode writes a dropped frame with no picture before it.
    const auto width = static_cast<uint16_t>(input.Format().biWidth);
    const auto height = static_cast<uint16_t>(input.Format().biHeight);
    decoded_ = MakeBitmap(width, height, 16);
    return;
  }
  file_.Session().Decompress(input.Format(), bytes_, decoded_);
}

bool FileSave::Step(size_t count) {
  if (kind_ == SaveKind::Wav) {
    others_.WriteSound(path_);
    done_ = 1;
    return true;
  }
  const uint32_t chunkId = StreamChunkId(0, 'd', 'b');
  for (size_t n = 0; n < count && done_ < total_; ++n) {
    try {
      DecodeNext();
    } catch (const FormatError& error) {
      const std::string where = file_.Input().Where(done_) + ": " + error.what();
      // Throwing here skips Finish(), so no output is completed. With done_ at 3, frames 0 to 2
      // are kept instead and the save counts as complete.
      if (done_ == 0) throw ToolError(file_.Input().Name(), where);
      problem_ = where + "; the " + Counted(done_, "frame") + " before it " + (done_ == 1 ? "is" : "are") + " saved";
      Finish();
      return true;
    }
    if (kind_ != SaveKind::Avi16) ToRgb24(decoded_, widened_);
    if (avi_) {
      // Chunks of the other streams go in ahead of the frame they belong before, which keeps them
      // interleaved with the video.
      others_.WriteBefore(done_, *avi_);
      avi_->WriteFrame(kind_ == SaveKind::Avi16 ? decoded_.pixels : widened_.pixels, chunkId, true);
    } else {
      RgbToY4mFrame(widened_, y4m_, frame_);
      stream_->Write(frame_);
    }
    ++done_;
  }
  // With 25 frames and steps of 10, this returns false at 10 and 20, and the third step goes on to
  // finish. With no frames at all, the first step finishes.
  if (done_ < total_) return false;
  if (avi_) others_.WriteRest(*avi_);
  Finish();
  problem_ = file_.DamageSummary();
  return true;
}

void FileSave::Finish() {
  if (avi_) avi_->Finish();
  if (stream_) stream_->Commit();
}
