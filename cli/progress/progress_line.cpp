/*
 * Keeps one status line up to date by returning the carriage and writing over it. width_ holds how
 * many columns may still carry old text, which Update pads over and Done blanks.
 */
#include "cli/progress/progress_line.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::chrono::seconds kQuietStart{1};
constexpr std::chrono::milliseconds kRedrawInterval{100};

}  // namespace

ProgressLine::ProgressLine(std::ostream& err, bool enabled, std::string what, size_t total)
    : err_(&err), enabled_(enabled), what_(std::move(what)), total_(total) {}

ProgressLine::~ProgressLine() { Done(); }

void ProgressLine::Done() {
  if (width_ > 0) *err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  // With zero here, a second call, such as the destructor's after an explicit Done, writes
  // nothing.
  width_ = 0;
}

void ProgressLine::Update(size_t done) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  // Returns before any formatting, so that calling this for each frame costs little more than a
  // clock reading.
  if (now - start_ < kQuietStart || now - lastDrawn_ < kRedrawInterval) return;
  lastDrawn_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  char line[160];
  if (total_ == kUnknownTotal) {
    std::snprintf(line, sizeof line, "%s: frame %zu (%.1f frames/s)", what_.c_str(), done,
                  static_cast<double>(done) / seconds);
  } else {
    std::snprintf(line, sizeof line, "%s: frame %zu of %zu (%.0f%%, %.1f frames/s)", what_.c_str(), done, total_,
                  total_ == 0 ? 100.0 : 100.0 * static_cast<double>(done) / static_cast<double>(total_),
                  static_cast<double>(done) / seconds);
  }
  const std::string text(line);
  *err_ << '\r' << text;
  // After a line of 60 characters, one of 55 gets 5 spaces, so no old tail stays visible.
  if (text.size() < width_) *err_ << std::string(width_ - text.size(), ' ');
  *err_ << std::flush;
  width_ = std::max(width_, text.size());
}
