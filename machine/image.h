// An RGB picture with 8 bits per channel, rows top to bottom: what the board
// shows and what the monitor shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace machine {

struct Rgb8 {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb8&) const = default;
};
static_assert(sizeof(Rgb8) == 3, "rows are handed to the PNG writer as packed bytes");

struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<Rgb8> pixels;  // width * height, row after row

  Rgb8 At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

inline Image MakeImage(int32_t width, int32_t height) {
  return {width, height, std::vector<Rgb8>(size_t(width) * size_t(height))};
}

}  // namespace machine
