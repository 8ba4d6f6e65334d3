/*
 * Chooses a frame rate from the AVI headers and formats it for display.
 */
#include "session/frame_rate.h"

#include <cstdio>

namespace {

constexpr uint32_t kMicrosecondsPerSecond = 1000000;

}  // namespace

FrameRate VideoRate(const AviStreamHeader& stream, const AviMainHeader& main) {
  if (stream.rate != 0 && stream.scale != 0) return {stream.rate, stream.scale};
  // 40000 microseconds per frame become 1000000 / 40000, or 25 per second.
  if (main.microSecPerFrame != 0) return {kMicrosecondsPerSecond, main.microSecPerFrame};
  return {};
}

std::string FrameRateText(const FrameRate& rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", rate.PerSecond());
  std::string out(text);
  while (out.back() == '0') out.pop_back();
  // The point has stopped the zero trimming: "10.000" ends as "10", not "1".
  if (out.back() == '.') out.pop_back();
  return out;
}
