/*
 * Converts the top-down screen image to a bottom-up 24-bit bitmap for the picture writer, and sums
 * squared channel differences over a rectangle of two screens, leaving the decibel formula to
 * PsnrOfSquares.
 */
#include "cli/play/screenshots.h"

#include <stdexcept>

#include "cli/quality/picture_quality.h"
#include "media/image/picture_files.h"

void WriteScreenshot(const std::string& path, const machine::Image& screen) {
  Bitmap bitmap = MakeBitmap(static_cast<uint16_t>(screen.width), static_cast<uint16_t>(screen.height), 24);
  const uint64_t stride = DibRowBytes(bitmap.width, 24);
  for (int32_t y = 0; y < screen.height; ++y) {
    // Bitmap rows run bottom up: at a height of 480, screen row 0 goes to bitmap row 479. Within a
    // row the bytes go blue, green, red.
    uint8_t* row = bitmap.pixels.data() + static_cast<uint64_t>(screen.height - 1 - y) * stride;
    for (int32_t x = 0; x < screen.width; ++x) {
      const machine::Rgb8 pixel = screen.At(x, y);
      row[3 * x + 0] = pixel.blue;
      row[3 * x + 1] = pixel.green;
      row[3 * x + 2] = pixel.red;
    }
  }
  WritePicture(path, bitmap);
}

double AreaPsnr(const machine::Image& a, const machine::Image& b, const machine::Rect& area) {
  // An area of zero width or height passes: no pixel is summed, and zero squares give infinity
  // without a division.
  if (a.width != b.width || a.height != b.height || area.x < 0 || area.y < 0 || area.width < 0 || area.height < 0 ||
      area.x + area.width > a.width || area.y + area.height > a.height) {
    throw std::invalid_argument("AreaPsnr: screens differ in size or the area lies outside them");
  }
  uint64_t squares = 0;
  for (int32_t y = area.y; y < area.y + area.height; ++y) {
    for (int32_t x = area.x; x < area.x + area.width; ++x) {
      const machine::Rgb8 p = a.At(x, y);
      const machine::Rgb8 q = b.At(x, y);
      const int differences[] = {p.red - q.red, p.green - q.green, p.blue - q.blue};
      for (const int d : differences) squares += static_cast<uint64_t>(d * d);
    }
  }
  return PsnrOfSquares(squares, 3ull * static_cast<uint64_t>(area.width) * static_cast<uint64_t>(area.height));
}
