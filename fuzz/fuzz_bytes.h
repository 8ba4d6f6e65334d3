// The fuzzers' inputs as little-endian fields followed by payload bytes. A
// reader that runs out gives zeros, so every input means something; the
// writer makes the same layout for the seed corpus.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

class FuzzReader {
 public:
  explicit FuzzReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  template <typename T>
  T Take() {
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i, ++at_)
      if (at_ < bytes_.size()) value |= uint64_t{bytes_[at_]} << (8 * i);
    return static_cast<T>(value);
  }
  bool Exhausted() const { return at_ >= bytes_.size(); }
  std::span<const uint8_t> Rest() const {
    return at_ < bytes_.size() ? bytes_.subspan(at_) : std::span<const uint8_t>();
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

class FuzzWriter {
 public:
  template <typename T>
  FuzzWriter& Put(T value) {
    const auto bits = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i) bytes_.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return *this;
  }
  FuzzWriter& Append(std::span<const uint8_t> payload) {
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Fills `buffer` by repeating `pattern` (zeros when it is empty), so that a
// short input still fills a caller's buffer of any size.
inline void FillRepeating(std::span<uint8_t> buffer, std::span<const uint8_t> pattern) {
  if (buffer.empty()) return;
  if (pattern.empty()) {
    std::memset(buffer.data(), 0, buffer.size());
    return;
  }
  size_t filled = std::min(pattern.size(), buffer.size());
  std::memcpy(buffer.data(), pattern.data(), filled);
  while (filled < buffer.size()) {  // doubling: a few copies for any size
    const size_t copied = std::min(filled, buffer.size() - filled);
    std::memcpy(buffer.data() + filled, buffer.data(), copied);
    filled += copied;
  }
}
