// The Compressed encoder's colour samples: one pixel in YUV, and a group of
// four pixels that shares one colour.
#pragma once

#include <cstdint>

struct YuvSample {
  uint8_t y;
  uint8_t u;  // offset by 128
  uint8_t v;  // offset by 128
};

// Four luma samples, left to right, and the colour of pixel 0.
struct YuvGroup {
  uint8_t y[4];
  uint8_t u;
  uint8_t v;
};
