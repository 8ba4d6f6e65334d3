// A progress line on stderr for work that takes more than a second, drawn
// only on a terminal and redrawn at most ten times a second.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

class ProgressLine {
 public:
  // The total of a stream read as it comes: the line counts frames only.
  static constexpr size_t kUnknownTotal = static_cast<size_t>(-1);

  // Draws nothing unless `enabled`.
  ProgressLine(std::ostream& err, bool enabled, std::string what, size_t total);
  // Draws nothing ever.
  ProgressLine() = default;
  ~ProgressLine();  // wipes the line if one was drawn
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Update(size_t done);
  // Wipes the line, so that what is printed next starts clean.
  void Done();

 private:
  using Clock = std::chrono::steady_clock;

  std::ostream* err_ = nullptr;
  const bool enabled_ = false;
  const std::string what_;
  const size_t total_ = 0;
  const Clock::time_point start_ = Clock::now();
  Clock::time_point lastDrawn_{};
  size_t width_ = 0;  // of the line drawn last
};
