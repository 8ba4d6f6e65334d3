#include "cli/encode/fps_option.h"

#include <charconv>
#include <limits>
#include <numeric>

#include "media/common/tool_error.h"

namespace {

constexpr uint64_t kMaxPerSecond = 1000;
constexpr size_t kMaxDecimals = 3;
// The NTSC family of rates is N x 1000/1001 frames per second.
constexpr uint64_t kNtscNumerator = 1000;
constexpr uint64_t kNtscDenominator = 1001;

[[noreturn]] void Refuse(std::string_view text) {
  throw UsageError("--fps takes frames per second from 0.001 to 1000, such as 15, 29.97 or 30000/1001, not '" +
                   std::string(text) + "'");
}

uint64_t Digits(std::string_view digits, std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) Refuse(text);
  return value;
}

// rate / scale in lowest terms, checked against the range.
FrameRate Checked(uint64_t rate, uint64_t scale, std::string_view text) {
  if (rate == 0 || scale == 0 || rate > kMaxPerSecond * scale || 1000 * rate < scale) Refuse(text);
  const uint64_t divisor = std::gcd(rate, scale);
  rate /= divisor;
  scale /= divisor;
  if (rate > std::numeric_limits<uint32_t>::max() || scale > std::numeric_limits<uint32_t>::max()) Refuse(text);
  return {static_cast<uint32_t>(rate), static_cast<uint32_t>(scale)};
}

// 29.97, 23.976, 59.94 and their like stand for N x 1000/1001, which they
// are rounded from; a whole number, or a decimal that is no such rounding,
// is taken as written.
bool IsNtscRounding(uint64_t rate, uint64_t scale, uint64_t& whole) {
  if (rate % scale == 0) return false;
  whole = (rate * kNtscDenominator + scale * kNtscNumerator / 2) / (scale * kNtscNumerator);
  if (whole == 0) return false;
  // |N x 1000/1001 - rate/scale| below half a step of the last decimal.
  const uint64_t exact = whole * kNtscNumerator * scale;
  const uint64_t written = rate * kNtscDenominator;
  const uint64_t difference = exact > written ? exact - written : written - exact;
  return 2 * difference < kNtscDenominator;
}

}  // namespace

FrameRate ParseFrameRate(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash != std::string_view::npos) {
    return Checked(Digits(text.substr(0, slash), text), Digits(text.substr(slash + 1), text), text);
  }
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (fraction.size() > kMaxDecimals || (point != std::string_view::npos && fraction.empty())) Refuse(text);
  uint64_t scale = 1;
  for (size_t i = 0; i < fraction.size(); ++i) scale *= 10;
  const uint64_t rate = Digits(whole, text) * scale + (fraction.empty() ? 0 : Digits(fraction, text));
  uint64_t ntsc = 0;
  if (rate != 0 && IsNtscRounding(rate, scale, ntsc)) {
    return Checked(ntsc * kNtscNumerator, kNtscDenominator, text);
  }
  return Checked(rate, scale, text);
}
