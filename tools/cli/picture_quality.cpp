/*
 * Widens both pictures to 24 bits per pixel, sums the squared sample differences and turns their
 * mean into decibels against a peak of 255.
 */
#include "cli/picture_quality.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "image/rgb24.h"

double PsnrRgb(const Bitmap& original, const Bitmap& decoded) {
  if (original.width != decoded.width || original.height != decoded.height) {
    throw std::invalid_argument("PsnrRgb: pictures differ in size");
  }
  const Bitmap a = ToRgb24(original);
  const Bitmap b = ToRgb24(decoded);
  const uint64_t stride = DibStride(a.width, 24);
  uint64_t squares = 0;
  for (uint64_t row = 0; row < a.height; ++row) {
    // Stops at the samples: a width of 3 has 9 in a 12-byte stride, and padding must not count.
    for (uint64_t i = 0; i < 3u * a.width; ++i) {
      const int difference = a.pixels[row * stride + i] - b.pixels[row * stride + i];
      squares += static_cast<uint64_t>(difference * difference);
    }
  }
  // Equal pictures leave here, before a zero mean becomes a divisor.
  if (squares == 0) return std::numeric_limits<double>::infinity();
  const double meanSquare = static_cast<double>(squares) / (3.0 * a.width * a.height);
  return 10.0 * std::log10(255.0 * 255.0 / meanSquare);
}
