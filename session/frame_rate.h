// Frame rates as AVI files state them: rate / scale frames per second.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct FrameRate {
  uint32_t rate = 25;
  uint32_t scale = 1;

  double PerSecond() const { return static_cast<double>(rate) / scale; }
  bool operator==(const FrameRate&) const = default;
};

// "--fps" values: frames per second from 0.001 to 1000 as a whole or
// decimal number ("15", "12.5") or an exact fraction ("30000/1001"), kept
// in lowest terms. A decimal rounded from N x 1000/1001 ("29.97", "23.976",
// "59.94") is that fraction, as other video tools store it. Throws UsageError.
FrameRate ParseFrameRate(std::string_view text);

// "15", "29.97": the rate for people, at most three decimals.
std::string FrameRateText(const FrameRate& rate);
