/*
 * Decides from the output path and options whether decode writes a byte stream and in which
 * format, then produces that stream. A VideoStreamWriter sends the Y4M header from its
 * constructor. After that a picture goes through FrameBytes, which only reads the choice and
 * header and fills the caller's buffer, and then through Write, which appends the bytes to the
 * single output. Calls to Write therefore have to come in frame order, with Finish last.
 */
#include "cli/decode/video_stream_output.h"

#include "media/common/tool_error.h"
#include "media/video/y4m_frames.h"

namespace {

std::optional<StreamFormat> FormatNamed(std::string_view name) {
  if (name == "y4m") return StreamFormat::Y4m;
  if (name == "bgr24") return StreamFormat::Bgr24;
  if (name == "rgb24") return StreamFormat::Rgb24;
  return std::nullopt;
}

}  // namespace

std::optional<VideoStreamChoice> ParseVideoStreamChoice(const std::string& path, const CommandLine& line) {
  const std::optional<std::string> format = line.Option("format");
  const std::optional<std::string> chroma = line.Option("chroma");
  const bool rawName = HasExtension(path, ".rgb") || HasExtension(path, ".bgr");
  // Not a stream, so the caller is left to write an AVI file or pictures. A --chroma given here
  // would have no effect, so it is refused.
  if (path != kStandardStream && !format && !rawName && !HasExtension(path, ".y4m")) {
    if (chroma) throw UsageError("--chroma is for Y4M output (.y4m, or - with --format y4m)");
    return std::nullopt;
  }
  // Reached with these names only when --format was given, since the test above has already
  // returned otherwise.
  if (HasExtension(path, ".avi") || HasExtension(path, ".bmp") || HasExtension(path, ".png")) {
    throw UsageError("--format is for Y4M and raw outputs, not for '" + path + "'");
  }
  VideoStreamChoice choice;
  // --format wins over the name: out.rgb with --format bgr24 gets blue first.
  if (format) {
    const std::optional<StreamFormat> named = FormatNamed(*format);
    if (!named) throw UsageError("--format takes y4m, bgr24 or rgb24, not '" + *format + "'");
    choice.format = *named;
  } else if (rawName) {
    choice.format = HasExtension(path, ".rgb") ? StreamFormat::Rgb24 : StreamFormat::Bgr24;
  }
  if (chroma) {
    if (choice.format != StreamFormat::Y4m) throw UsageError("--chroma is for Y4M output, not raw frames");
    if (*chroma != "444" && *chroma != "420") throw UsageError("--chroma takes 444 or 420, not '" + *chroma + "'");
    choice.chroma = *chroma == "420" ? Y4mChroma::C420 : Y4mChroma::C444;
  }
  if (line.Option("depth")) throw UsageError("--depth is for AVI and BMP outputs; Y4M and raw frames are 8-bit");
  return choice;
}

VideoStreamWriter::VideoStreamWriter(const std::string& path, std::ostream& out, VideoStreamChoice choice,
                                     uint32_t width, uint32_t height, FrameRate rate)
    : choice_(choice), name_(path == kStandardStream ? kStandardOutputName : path) {
  header_.width = width;
  header_.height = height;
  SetY4mRate(header_, rate.rate, rate.scale);
  header_.chroma = choice.chroma;
  // Exactly one of out_ and file_ is set, and Write and Finish choose by file_.
  if (path == kStandardStream) {
    out_ = &out;
  } else {
    file_.emplace(path);
  }
  if (choice_.format == StreamFormat::Y4m) {
    const std::string line = FormatY4mHeader(header_);
    Write({reinterpret_cast<const uint8_t*>(line.data()), line.size()});
  }
}

void VideoStreamWriter::FrameBytes(const Bitmap& rgb24, std::vector<uint8_t>& frame) const {
  switch (choice_.format) {
    case StreamFormat::Y4m: RgbToY4mFrame(rgb24, header_, frame); break;
    case StreamFormat::Bgr24: RgbToRawFrame(rgb24, RawOrder::Bgr, frame); break;
    case StreamFormat::Rgb24: RgbToRawFrame(rgb24, RawOrder::Rgb, frame); break;
  }
}

void VideoStreamWriter::Write(std::span<const uint8_t> bytes) {
  if (file_) {
    file_->Write(bytes);
    return;
  }
  out_->write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!*out_) throw ToolError(name_, "cannot write (the reading end closed?)");
}

void VideoStreamWriter::Finish() {
  if (file_) {
    file_->Commit();
    return;
  }
  // Buffered bytes may fail only when flushed, so the stream is tested once more.
  out_->flush();
  if (!*out_) throw ToolError(name_, "cannot write (the reading end closed?)");
}
