// MulDiv as Windows defines it: x * n / d from a 64-bit product, rounded to
// the nearest integer with halves away from zero; -1 when d is 0 or the
// result does not fit 32 bits. The YUV to RGB555 table depends on this rule.
#pragma once

#include <cstdint>

constexpr int32_t RoundedMulDiv(int32_t x, int32_t n, int32_t d) {
  if (d == 0) return -1;
  const int64_t product = int64_t{x} * n;
  const bool negative = (product < 0) != (d < 0);
  const uint64_t magnitude = product < 0 ? uint64_t(-product) : uint64_t(product);
  const uint64_t divisor = d < 0 ? uint64_t(-int64_t{d}) : uint64_t(d);
  const uint64_t rounded = (magnitude + divisor / 2) / divisor;
  if (rounded > (negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1)) return -1;
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(rounded)) : static_cast<int32_t>(rounded);
}
