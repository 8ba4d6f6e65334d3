// Points and rectangles of the 16-bit window system, in pixels. Rectangles
// are x, y, width and height, as the board's parameter blocks give them.
#pragma once

#include <cstdint>

#include "board/board_interface.h"

namespace machine {

struct Point {
  int16_t x = 0;
  int16_t y = 0;
  bool operator==(const Point&) const = default;
};

// The board's parameter blocks' rectangle.
using Rect = BoardRect;

// The span [first, last) of r clipped to [0, limit), on one axis.
struct Span {
  int32_t first = 0;
  int32_t last = 0;
};

constexpr Span ClipSpan(int32_t start, int32_t length, int32_t lowest, int32_t end) {
  const int32_t first = start < lowest ? lowest : start;
  const int32_t stop = start + length;
  const int32_t last = stop > end ? end : stop;
  return last > first ? Span{first, last} : Span{first, first};
}

}  // namespace machine
