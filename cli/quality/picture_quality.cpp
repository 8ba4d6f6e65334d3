/*
 * Measures the difference of two pictures as a sum of squared sample errors, then turns that sum
 * into decibels; the two steps are separate so that sums can be added up first.
 */
#include "cli/quality/picture_quality.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "media/image/rgb24.h"

uint64_t SquaredErrorRgb24(const Bitmap& a, const Bitmap& b) {
  if (a.width != b.width || a.height != b.height || a.bitCount != 24 || b.bitCount != 24) {
    throw std::invalid_argument("SquaredErrorRgb24: pictures differ in size or are not 24-bit");
  }
  const uint64_t stride = DibRowBytes(a.width, 24);
  uint64_t squares = 0;
  for (uint64_t row = 0; row < a.height; ++row) {
    // Stops after the samples of the row, so that padding bytes up to the stride never count as
    // differences.
    for (uint64_t i = 0; i < 3u * a.width; ++i) {
      const int difference = a.pixels[row * stride + i] - b.pixels[row * stride + i];
      squares += static_cast<uint64_t>(difference * difference);
    }
  }
  return squares;
}

double PsnrOfSquares(uint64_t squares, uint64_t samples) {
  // Equal pictures leave here, before the division by a mean of zero.
  if (squares == 0) return std::numeric_limits<double>::infinity();
  const double meanSquare = static_cast<double>(squares) / static_cast<double>(samples);
  // A mean square of 65.025 gives 65025 / 65.025 = 1000, hence 30 dB.
  return 10.0 * std::log10(255.0 * 255.0 / meanSquare);
}

double PsnrRgb(const Bitmap& original, const Bitmap& decoded) {
  if (original.width != decoded.width || original.height != decoded.height) {
    throw std::invalid_argument("PsnrRgb: pictures differ in size");
  }
  return PsnrOfSquares(SquaredErrorRgb24(ToRgb24(original), ToRgb24(decoded)), 3ull * original.width * original.height);
}
