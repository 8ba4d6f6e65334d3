// decode's outputs for other programs: a Y4M stream or raw 24-bit frames,
// into a file or to standard output ("-"), where the next program of a
// pipeline reads them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/command_line/command_line.h"
#include "media/common/file_io.h"
#include "media/image/bitmap.h"
#include "media/video/raw_frames.h"
#include "media/video/y4m_header.h"
#include "session/frame_rate.h"

constexpr char kStandardStream[] = "-";
// What messages call "-" as an output.
constexpr char kStandardOutputName[] = "standard output";

enum class StreamFormat { Y4m, Bgr24, Rgb24 };

struct VideoStreamChoice {
  StreamFormat format = StreamFormat::Y4m;
  // 4:2:0 by default: what every encoder takes; 4:4:4 keeps the exact colour.
  Y4mChroma chroma = Y4mChroma::C420;
};

// The stream decode writes to `path`: nullopt when the path and options ask
// for an AVI file or pictures instead. "-", a .y4m name or --format make a
// stream; --format y4m|bgr24|rgb24 chooses (Y4M by default, raw for .rgb and
// .bgr names), --chroma 444|420 the Y4M sampling. Throws UsageError.
std::optional<VideoStreamChoice> ParseVideoStreamChoice(const std::string& path, const CommandLine& line);

// The frames of one stream in order; a file appears under its name only
// when Finish succeeds.
class VideoStreamWriter {
 public:
  // `out` is standard output, used when `path` is "-". Throws ToolError.
  VideoStreamWriter(const std::string& path, std::ostream& out, VideoStreamChoice choice, uint32_t width,
                    uint32_t height, FrameRate rate);

  // The bytes of one 24-bit picture as this stream stores it; safe to call
  // from several threads at once (storage of `frame` kept).
  void FrameBytes(const Bitmap& rgb24, std::vector<uint8_t>& frame) const;
  // Throws ToolError when the output takes no more.
  void Write(std::span<const uint8_t> bytes);
  void Finish();
  // "standard output" or the file's name, for messages.
  const std::string& Name() const { return name_; }

 private:
  VideoStreamChoice choice_;
  Y4mHeader header_;
  std::string name_;
  std::ostream* out_ = nullptr;
  std::optional<OutputFile> file_;
};
