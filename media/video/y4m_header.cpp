/*
 * Turns a Y4M stream header line into a Y4mHeader and back, and derives the plane sizes from it.
 * Parsing splits the line at spaces, checks the magic, then lets the first letter of each further
 * word pick the field to set, so their order is free and a later word overrides an earlier one.
 * The frame size is checked only after the last word.
 */
#include "media/video/y4m_header.h"

#include <charconv>
#include <numeric>
#include <vector>

#include "media/common/tool_error.h"

namespace {

constexpr uint32_t kMaxSide = 65535;

uint32_t Number(std::string_view text, std::string_view field) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so "30a" leaves `end` short of the
  // text and is refused; a value too large for 32 bits comes back as an error code.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw FormatError("Y4M header field " + std::string(field) + " is not a number");
  }
  return value;
}

void Ratio(std::string_view text, std::string_view field, uint32_t& a, uint32_t& b) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) throw FormatError("Y4M header field " + std::string(field) + " is no ratio");
  a = Number(text.substr(0, colon), field);
  b = Number(text.substr(colon + 1), field);
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t start = 0;
  while (start < line.size()) {
    const size_t space = line.find(' ', start);
    const size_t end = space == std::string_view::npos ? line.size() : space;
    // Runs of spaces give no empty words, which is what lets ParseY4mHeader read word[0] without a
    // check.
    if (end > start) words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// The names other programs write for 8-bit 4:2:0 (sited variously; we read
// them alike), 4:2:2 and 4:4:4.
bool ChromaOf(std::string_view name, Y4mChroma& chroma) {
  if (name == "420" || name == "420jpeg" || name == "420mpeg2" || name == "420paldv") {
    chroma = Y4mChroma::C420;
  } else if (name == "422") {
    chroma = Y4mChroma::C422;
  } else if (name == "444") {
    chroma = Y4mChroma::C444;
  } else {
    return false;
  }
  return true;
}

std::string_view ChromaName(Y4mChroma chroma) {
  switch (chroma) {
    case Y4mChroma::C444: return "444";
    case Y4mChroma::C422: return "422";
    case Y4mChroma::C420: return "420jpeg";
  }
  return "";
}

}  // namespace

std::string FormatY4mHeader(const Y4mHeader& h) {
  return std::string(kY4mMagic) + " W" + std::to_string(h.width) + " H" + std::to_string(h.height) + " F" +
         std::to_string(h.rate) + ":" + std::to_string(h.scale) + " Ip A" + std::to_string(h.aspectWidth) + ":" +
         std::to_string(h.aspectHeight) + " C" + std::string(ChromaName(h.chroma)) +
         " XCOLORRANGE=" + (h.range == YuvRange::Full ? "FULL" : "LIMITED") + "\n";
}

Y4mHeader ParseY4mHeader(std::string_view line) {
  const std::vector<std::string_view> words = Words(line);
  if (words.empty() || words[0] != kY4mMagic) throw FormatError("not a Y4M stream (no YUV4MPEG2 header)");
  // Fields the line lacks keep the struct's defaults, such as 25:1 for the rate and 4:2:0 for the
  // chroma; only the size has to be given.
  Y4mHeader header;
  bool width = false, height = false;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string_view word = words[i];
    // Empty for a one-letter word: a bare "W" then fails in Number, and a bare "F" in Ratio.
    const std::string_view value = word.substr(1);
    switch (word[0]) {
      case 'W': header.width = Number(value, "W"), width = true; break;
      case 'H': header.height = Number(value, "H"), height = true; break;
      case 'F': Ratio(value, "F", header.rate, header.scale); break;
      case 'A': Ratio(value, "A", header.aspectWidth, header.aspectHeight); break;
      case 'I':
        // A "?" is let through and treated as progressive.
        if (value != "p" && value != "?") {
          throw FormatError("Y4M stream is interlaced (I" + std::string(value) +
                            "); only progressive frames are taken");
        }
        break;
      case 'C':
        if (!ChromaOf(value, header.chroma)) {
          throw FormatError("Y4M colour space C" + std::string(value) +
                            " is not taken; 8-bit 4:2:0, 4:2:2 and 4:4:4 are (C420, C422, C444)");
        }
        break;
      case 'X':
        // Any other X word is skipped and leaves the range as it was.
        if (value == "COLORRANGE=FULL") header.range = YuvRange::Full;
        if (value == "COLORRANGE=LIMITED") header.range = YuvRange::Video;
        break;
      default: break;  // other fields say nothing the frames depend on
    }
  }
  if (!width || !height) throw FormatError("Y4M header lacks the frame size (W and H)");
  // The upper limit lets both sides fit the 16-bit sizes of a Bitmap, to which Y4mPlanesToRgb
  // casts them.
  if (header.width == 0 || header.height == 0 || header.width > kMaxSide || header.height > kMaxSide) {
    throw FormatError("Y4M frame size " + std::to_string(header.width) + "x" + std::to_string(header.height) +
                      " is out of range (1 to 65535)");
  }
  // F0:0 says the rate is unknown.
  if (header.rate == 0 || header.scale == 0) header.rate = 0, header.scale = 0;
  return header;
}

// An odd width rounds up, so that the last column has a chroma sample as well: 5 pixels take 3
// samples.
uint32_t Y4mChromaWidth(const Y4mHeader& header) {
  return header.chroma == Y4mChroma::C444 ? header.width : (header.width + 1) / 2;
}

uint32_t Y4mChromaHeight(const Y4mHeader& header) {
  return header.chroma == Y4mChroma::C420 ? (header.height + 1) / 2 : header.height;
}

// A 5 by 3 picture in 4:2:0 takes 15 luma bytes and two planes of 3 by 2, 27 in all. The sum is
// made in 64 bits because the largest 4:4:4 frame, three planes of 65535 by 65535, overflows 32.
uint64_t Y4mPlaneBytes(const Y4mHeader& header) {
  return uint64_t{header.width} * header.height + 2 * uint64_t{Y4mChromaWidth(header)} * Y4mChromaHeight(header);
}

void SetY4mRate(Y4mHeader& header, uint32_t rate, uint32_t scale) {
  // 50:2 has the divisor 2 and becomes 25:1. With a zero on either side the divisor is 1: gcd(0,
  // 0) is 0 and would divide by zero, and gcd(0, 5) would turn 0:5 into 0:1.
  const uint32_t divisor = rate != 0 && scale != 0 ? std::gcd(rate, scale) : 1;
  header.rate = rate / divisor;
  header.scale = scale / divisor;
}
