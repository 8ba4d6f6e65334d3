#include "media/video/y4m_reader.h"

#include <algorithm>

#include "media/common/tool_error.h"
#include "media/video/y4m_frames.h"

namespace {

// The first step of a frame's planes; each later step reads as much again
// as has arrived.
constexpr uint64_t kFirstReadBytes = uint64_t{1} << 20;

}  // namespace

Y4mReader::Y4mReader(std::istream& in, std::string name) : in_(in), name_(std::move(name)) {
  bool cut = false;
  if (!ReadLine(line_, cut) || cut) throw ToolError(name_, "not a Y4M stream (no YUV4MPEG2 header line)");
  try {
    header_ = ParseY4mHeader(line_);
  } catch (const FormatError& error) {
    throw ToolError(name_, error.what());
  }
}

bool Y4mReader::ReadLine(std::string& line, bool& cut) {
  line.clear();
  cut = false;
  for (;;) {
    const int c = in_.get();
    if (c == std::char_traits<char>::eof()) return !line.empty();
    ++offset_;
    if (c == '\n') {
      // Lines ended in CR LF, as some writers end the header, are taken.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (line.size() == kY4mMaxLine) {
      cut = true;
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
}

bool Y4mReader::Next(Bitmap& rgb24) {
  if (!NextPlanes(planes_)) return false;
  Y4mPlanesToRgb(planes_, header_, rgb24);
  return true;
}

bool Y4mReader::NextPlanes(std::vector<uint8_t>& planes) {
  const uint64_t start = offset_;
  const std::string where = "frame " + std::to_string(frames_) + " at offset " + std::to_string(start);
  bool cut = false;
  if (!ReadLine(line_, cut)) {
    if (in_.bad()) throw DamagedFrame(name_, where + ": cannot read");
    return false;
  }
  const std::string_view line(line_);
  if (cut || line.substr(0, kY4mFrameMagic.size()) != kY4mFrameMagic ||
      (line.size() > kY4mFrameMagic.size() && line[kY4mFrameMagic.size()] != ' ')) {
    throw DamagedFrame(name_, where + ": no FRAME header");
  }
  // Read in growing steps: a stream that ends early, or a header that
  // lies about the size, costs no more memory than the bytes there are.
  const uint64_t total = Y4mPlaneBytes(header_);
  uint64_t got = 0;
  while (got < total) {
    const uint64_t step = std::min(total - got, std::max(got, kFirstReadBytes));
    if (planes.size() < got + step) planes.resize(static_cast<size_t>(got + step));
    in_.read(reinterpret_cast<char*>(planes.data() + got), static_cast<std::streamsize>(step));
    const auto read = static_cast<uint64_t>(in_.gcount());
    got += read;
    if (read < step) break;
  }
  offset_ += got;
  if (got < total) {
    throw DamagedFrame(name_, where + " holds " + std::to_string(got) + " bytes, fewer than the " +
                                  std::to_string(total) + " of a " + std::to_string(header_.width) + "x" +
                                  std::to_string(header_.height) + " frame");
  }
  planes.resize(static_cast<size_t>(total));
  ++frames_;
  return true;
}
