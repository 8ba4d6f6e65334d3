/*
 * Turns the text of --fps into an exact fraction, and a fraction back into short decimal text. The
 * fraction's scale is the power of ten that the typed decimals need.
 */
#include "cli/frame_rate.h"

#include <charconv>
#include <cstdio>

#include "common/tool_error.h"

namespace {

constexpr uint64_t kMaxPerSecond = 1000;
constexpr size_t kMaxDecimals = 3;

[[noreturn]] void Refuse(std::string_view text) {
  throw UsageError("--fps takes frames per second from 0.001 to 1000, such as 15 or 29.97, not '" + std::string(text) +
                   "'");
}

// Unsigned from_chars takes no sign or space, and the end check refuses trailing characters.
// `text` is the whole option, quoted in the refusal.
uint64_t Digits(std::string_view digits, std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) Refuse(text);
  return value;
}

}  // namespace

FrameRate ParseFrameRate(std::string_view text) {
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (fraction.size() > kMaxDecimals || (point != std::string_view::npos && fraction.empty())) Refuse(text);
  uint64_t scale = 1;
  for (size_t i = 0; i < fraction.size(); ++i) scale *= 10;
  // "29.97" has scale 100, so this gives 29 * 100 + 97 = 2997, returned as 2997/100.
  const uint64_t rate = Digits(whole, text) * scale + (fraction.empty() ? 0 : Digits(fraction, text));
  if (rate == 0 || rate > kMaxPerSecond * scale) Refuse(text);
  return {static_cast<uint32_t>(rate), static_cast<uint32_t>(scale)};
}

std::string FrameRateText(const FrameRate& rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", rate.PerSecond());
  std::string out(text);
  while (out.back() == '0') out.pop_back();
  // "10.000" has been cut to "10." by now; the point stopped the loop before the zero of 10.
  if (out.back() == '.') out.pop_back();
  return out;
}
