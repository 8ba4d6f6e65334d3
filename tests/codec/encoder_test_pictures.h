// Test pictures for the encoders: one picture in each input depth, in DIB
// buffers that end at the last byte an encoder may read, so that ASan
// reports any read beyond it; and the two-sentinel check of what was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/dib_pixels.h"

inline constexpr uint8_t kSentinel = 0x88;
inline constexpr uint8_t kOtherSentinel = 0x77;
inline constexpr size_t kSlackBytes = 16;
inline constexpr uint8_t kPaddingJunk = 0xA5;
inline constexpr uint16_t kDepths[] = {24, 16, 8};

// Components are multiples of 8, so a 5-5-5 pixel holds every colour
// exactly and the three depths show the same picture.
inline Bgr TestColour(uint8_t index) {
  const unsigned i = index;
  return {static_cast<uint8_t>((i * 8) & 0xF8), static_cast<uint8_t>((i * 56 + 40) & 0xF8),
          static_cast<uint8_t>((i * 200 + 96) & 0xF8)};
}

// Independent of the width, so a narrower picture is the left part of a
// wider one.
inline uint8_t PictureIndex(unsigned x, unsigned row) {
  return static_cast<uint8_t>(x * 37 + row * 101 + (x * row) % 7 * 19);
}

inline size_t TestStride(size_t width, size_t bytesPerPixel) { return (width * bytesPerPixel + 3) / 4 * 4; }

struct TestDib {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> colourTable;  // 256 entries of TestColour
};

// The picture in bitCount 8, 16 or 24. Row padding holds junk and the last
// row stops after lastRowPixels pixels; reserved fills the colour table's
// fourth bytes.
inline TestDib MakeTestDib(uint16_t bitCount, uint16_t width, uint16_t height, uint16_t lastRowPixels,
                           uint8_t reserved = 0) {
  TestDib dib;
  for (unsigned i = 0; i < 256; ++i) {
    const Bgr c = TestColour(static_cast<uint8_t>(i));
    dib.colourTable.insert(dib.colourTable.end(), {c.blue, c.green, c.red, reserved});
  }
  if (height == 0) return dib;
  const size_t bytesPerPixel = bitCount / 8u;
  const size_t stride = TestStride(width, bytesPerPixel);
  dib.pixels.assign(stride * (height - 1u) + lastRowPixels * bytesPerPixel, kPaddingJunk);
  for (unsigned row = 0; row < height; ++row) {
    const unsigned pixelsInRow = row + 1u == height ? lastRowPixels : width;
    for (unsigned x = 0; x < pixelsInRow; ++x) {
      uint8_t* p = dib.pixels.data() + row * stride + x * bytesPerPixel;
      const uint8_t index = PictureIndex(x, row);
      const Bgr c = TestColour(index);
      if (bitCount == 8) {
        p[0] = index;
      } else if (bitCount == 16) {
        const unsigned word = 0x8000u | (c.red >> 3) << 10 | (c.green >> 3) << 5 | c.blue >> 3;
        p[0] = static_cast<uint8_t>(word);
        p[1] = static_cast<uint8_t>(word >> 8);
      } else {
        p[0] = c.blue;
        p[1] = c.green;
        p[2] = c.red;
      }
    }
  }
  return dib;
}

// A 24-bit DIB of the given pixels, rows listed first in memory first.
inline std::vector<uint8_t> Dib24(size_t width, const std::vector<Bgr>& pixels) {
  const size_t stride = TestStride(width, 3);
  const size_t height = width == 0 ? 0 : pixels.size() / width;
  std::vector<uint8_t> dib(stride * height, kPaddingJunk);
  for (size_t i = 0; i < pixels.size(); ++i) {
    uint8_t* p = dib.data() + i / width * stride + i % width * 3;
    p[0] = pixels[i].blue;
    p[1] = pixels[i].green;
    p[2] = pixels[i].red;
  }
  return dib;
}

// Runs encode into two buffers of written + kSlackBytes, pre-filled with
// different sentinels. A byte was written exactly when both runs agree on
// it. Returns "" when exactly the first `written` bytes were, else what went
// wrong; `output` gets the first run.
template <class Encode>
std::string CheckWritesExactly(size_t written, Encode encode, std::vector<uint8_t>& output) {
  std::vector<uint8_t> first(written + kSlackBytes, kSentinel);
  std::vector<uint8_t> second(written + kSlackBytes, kOtherSentinel);
  encode(first.data());
  encode(second.data());
  for (size_t i = 0; i < first.size(); ++i) {
    const bool wasWritten = first[i] == second[i];
    if (wasWritten != (i < written)) {
      return "byte " + std::to_string(i) + (wasWritten ? " written" : " not written") + " in a frame of " +
             std::to_string(written) + " bytes";
    }
  }
  output = first;
  return "";
}
