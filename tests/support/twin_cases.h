// The inputs every vector twin is checked on against its plain routine, in
// the manner of a harness for vector code: every width from 1 to 64 at odd
// heights, longer rows, the benchmark's frame sizes, and random, all-0 and
// all-255 bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace twin_cases {

inline constexpr uint8_t kSentinel = 0x88;
inline constexpr size_t kGuardBytes = 64;

struct Size {
  uint16_t width;
  uint16_t height;
};

inline std::vector<Size> Sizes() {
  std::vector<Size> sizes;
  for (uint16_t width = 1; width <= 64; ++width) {
    for (const int height : {1, 3, 5}) sizes.push_back({width, static_cast<uint16_t>(height)});
  }
  // Rows long enough for several batches of groups, with and without a rest.
  for (Size s : {Size{130, 3}, Size{212, 3}, Size{1922, 3}}) sizes.push_back(s);
  for (Size s : {Size{320, 240}, Size{640, 480}, Size{1920, 1080}}) sizes.push_back(s);
  return sizes;
}

enum class Fill { Random, Zeros, Ones };
inline constexpr Fill kFills[] = {Fill::Random, Fill::Zeros, Fill::Ones};

inline std::vector<uint8_t> Bytes(size_t count, Fill fill, uint32_t seed) {
  if (fill != Fill::Random) return std::vector<uint8_t>(count, fill == Fill::Zeros ? 0 : 255);
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(byte(generator));
  return bytes;
}

inline std::string Name(Size size, Fill fill) {
  const char* fills[] = {"random", "all 0", "all 255"};
  return std::to_string(size.width) + "x" + std::to_string(size.height) + " " + fills[static_cast<int>(fill)];
}

// A buffer of `bytes` between two guards, all of it the sentinel.
class Guarded {
 public:
  explicit Guarded(size_t bytes) : bytes_(bytes + 2 * kGuardBytes, kSentinel) {}
  uint8_t* data() { return bytes_.data() + kGuardBytes; }
  uint16_t* words() { return reinterpret_cast<uint16_t*>(data()); }
  const std::vector<uint8_t>& all() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// The offset of the first byte that differs, counted from the guarded
// start, or -1 when the two buffers are equal.
inline long FirstDifference(const Guarded& plain, const Guarded& fast) {
  for (size_t i = 0; i < plain.all().size(); ++i) {
    if (plain.all()[i] != fast.all()[i]) return static_cast<long>(i) - static_cast<long>(kGuardBytes);
  }
  return plain.all().size() == fast.all().size() ? -1 : 0;
}

// Runs `run(fast, size, fill, seed)` on every case, each with its own seed;
// skips when the processor has no twins of this table.
template <class Routines, class Run>
void ForEveryCase(const Routines* fast, Run run) {
  if (fast == nullptr) GTEST_SKIP() << "no vector twins on this processor";
  uint32_t seed = 1;
  for (const Size size : Sizes()) {
    for (const Fill fill : kFills) run(*fast, size, fill, seed++);
  }
}

inline void ExpectSame(const Guarded& plain, const Guarded& fast, const std::string& name) {
  const long at = FirstDifference(plain, fast);
  ASSERT_EQ(at, -1) << name << ": first differing byte at offset " << at;
}

}  // namespace twin_cases
