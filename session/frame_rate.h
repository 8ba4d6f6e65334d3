// Frame rates as AVI files state them: rate / scale frames per second.
#pragma once

#include <cstdint>
#include <string>

#include "media/avi/avi_headers.h"

struct FrameRate {
  uint32_t rate = 25;
  uint32_t scale = 1;

  double PerSecond() const { return static_cast<double>(rate) / scale; }
  bool operator==(const FrameRate&) const = default;
};

// A video stream's rate: its 'strh' rate / scale; the main header's frame
// time when 'strh' states none; else 25 frames per second.
FrameRate VideoRate(const AviStreamHeader& stream, const AviMainHeader& main);

// "15", "29.97": the rate for people, at most three decimals.
std::string FrameRateText(const FrameRate& rate);
