// Counts in words, in correct English: "1 frame", "2 frames", "0 frames".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// `plural` defaults to `singular` with an "s".
inline std::string Counted(uint64_t count, std::string_view singular, std::string_view plural = {}) {
  std::string text = std::to_string(count) + " ";
  if (count == 1) return text + std::string(singular);
  return plural.empty() ? text + std::string(singular) + "s" : text + std::string(plural);
}
