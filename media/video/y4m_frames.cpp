/*
 * Converts between bottom-up 24-bit bitmaps and the top-down Y, Cb and Cr planes that follow one
 * another in a frame. When writing, 4:4:4 fills the three planes in one pass over the rows, while
 * the subsampled layouts fill luma first and then average blocks of pixels for chroma. Both
 * directions take plane sizes and offsets from the header, so it must describe the picture.
 */
#include "media/video/y4m_frames.h"

#include <stdexcept>

namespace {

// Horizontal and vertical pixels per chroma sample.
uint32_t ChromaStepX(const Y4mHeader& h) { return h.chroma == Y4mChroma::C444 ? 1 : 2; }
uint32_t ChromaStepY(const Y4mHeader& h) { return h.chroma == Y4mChroma::C420 ? 2 : 1; }

void CheckShape(const Bitmap& rgb24, const Y4mHeader& header) {
  if (rgb24.bitCount != 24 || rgb24.width != header.width || rgb24.height != header.height) {
    throw std::invalid_argument("Y4M frame: picture of another shape");
  }
}

}  // namespace

void RgbToY4mFrame(const Bitmap& rgb24, const Y4mHeader& header, std::vector<uint8_t>& frame) {
  CheckShape(rgb24, header);
  const uint32_t width = header.width, height = header.height;
  const uint32_t chromaWidth = Y4mChromaWidth(header), chromaHeight = Y4mChromaHeight(header);
  const uint32_t stepX = ChromaStepX(header), stepY = ChromaStepY(header);
  const uint64_t stride = DibRowBytes(width, 24);
  // The extra byte is the newline after the magic, so the planes start at byte 6.
  const size_t magic = kY4mFrameMagic.size() + 1;
  frame.resize(magic + Y4mPlaneBytes(header));
  std::copy(kY4mFrameMagic.begin(), kY4mFrameMagic.end(), frame.begin());
  frame[magic - 1] = '\n';
  uint8_t* luma = frame.data() + magic;
  uint8_t* cb = luma + uint64_t{width} * height;
  uint8_t* cr = cb + uint64_t{chromaWidth} * chromaHeight;
  // Row `top` of the picture is stored row height - 1 - top of the bitmap.
  const auto pixel = [&](uint32_t x, uint32_t top) {
    return rgb24.pixels.data() + (height - 1 - top) * stride + 3 * uint64_t{x};
  };
  if (header.chroma == Y4mChroma::C444) {
    for (uint32_t top = 0; top < height; ++top) {
      const uint64_t at = uint64_t{top} * width;
      BgrRowToYcbcr(pixel(0, top), width, header.range, luma + at, cb + at, cr + at);
    }
    return;
  }
  for (uint32_t top = 0; top < height; ++top) {
    BgrRowToYcbcr(pixel(0, top), width, header.range, luma + uint64_t{top} * width, nullptr, nullptr);
  }
  for (uint32_t cy = 0; cy < chromaHeight; ++cy) {
    for (uint32_t cx = 0; cx < chromaWidth; ++cx) {
      uint32_t sum[3] = {0, 0, 0}, count = 0;
      // Blocks are clipped at the right and bottom edges: in 4:2:0 a 5 by 3 picture has 3 by 2
      // chroma samples, and the last averages the single pixel at x 4, row 2. A block holds at
      // least one pixel, so count is not 0 when it divides.
      for (uint32_t top = cy * stepY; top < std::min(height, (cy + 1) * stepY); ++top) {
        for (uint32_t x = cx * stepX; x < std::min(width, (cx + 1) * stepX); ++x, ++count) {
          const uint8_t* bgr = pixel(x, top);
          for (int c = 0; c < 3; ++c) sum[c] += bgr[c];
        }
      }
      // The matrix is linear: the chroma of the mean colour is the mean chroma.
      const auto mean = [&](int c) { return static_cast<uint8_t>((sum[c] + count / 2) / count); };
      // Half the count is added to round to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3.
      const Ycbcr sample = RgbToYcbcr(mean(2), mean(1), mean(0), header.range);
      *cb++ = sample.cb;
      *cr++ = sample.cr;
    }
  }
}

void Y4mPlanesToRgb(std::span<const uint8_t> planes, const Y4mHeader& header, Bitmap& rgb24) {
  // Checked up front because the row loop below takes pointers into the planes without further
  // bounds checks; surplus bytes are ignored.
  if (planes.size() < Y4mPlaneBytes(header)) throw std::invalid_argument("Y4M frame: planes cut short");
  const uint16_t width = static_cast<uint16_t>(header.width), height = static_cast<uint16_t>(header.height);
  if (rgb24.bitCount != 24 || rgb24.width != width || rgb24.height != height) rgb24 = MakeBitmap(width, height, 24);
  const uint32_t chromaWidth = Y4mChromaWidth(header), chromaHeight = Y4mChromaHeight(header);
  const uint32_t stepX = ChromaStepX(header), stepY = ChromaStepY(header);
  const uint64_t stride = DibRowBytes(width, 24);
  const uint8_t* luma = planes.data();
  const uint8_t* cb = luma + uint64_t{width} * height;
  const uint8_t* cr = cb + uint64_t{chromaWidth} * chromaHeight;
  for (uint32_t top = 0; top < height; ++top) {
    // In 4:2:0, picture rows 6 and 7 both read chroma row 3.
    const uint64_t chromaRow = uint64_t{top / stepY} * chromaWidth;
    YcbcrRowToBgr(luma + uint64_t{top} * width, cb + chromaRow, cr + chromaRow, width, stepX == 2 ? 1 : 0, header.range,
                  rgb24.pixels.data() + (height - 1u - top) * stride);
  }
}
