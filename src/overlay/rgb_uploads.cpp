#include "rgb_uploads.h"

#include <cstddef>

#include "board_interface.h"
#include "board_registers.h"
#include "board_rgb_word.h"
#include "compress/dib_pixels.h"
#include "low_word.h"

namespace {

// Index and value in one 16-bit port write: the index reaches the index
// port, the value the data port.
WORD RegisterPair(uint8_t index, uint8_t value) { return static_cast<WORD>(value << 8 | index); }

// The frame loop shared by the four depths; pixel(p) gives the board word
// of the source pixel at p.
template <unsigned kBytesPerPixel, typename Pixel>
void UploadRows(FarAddress window, const BITMAPINFOHEADER* format, const void* data, WORD port,
                uint16_t width4, Pixel pixel) {
  if (format == nullptr || data == nullptr || window.selector == 0) return;
  const uint16_t width = Low16(format->biWidth);
  const uint16_t height = Low16(format->biHeight);
  if (width == 0 || height == 0) return;
  const size_t stride = DibStride(width, kBytesPerPixel);
  const unsigned fill = width4 > width ? unsigned{width4} - width : 0;
  const uint8_t control = ReadBoardRegisterAt(port, kRegisterControl);
  const WORD windowOpen =
      RegisterPair(kRegisterControl, static_cast<uint8_t>(control | kControlWindowEnable));
  const WORD windowClosed =
      RegisterPair(kRegisterControl, static_cast<uint8_t>(control & ~kControlWindowEnable));
  const auto* bottomRow = static_cast<const uint8_t*>(data);
  // The DIB is bottom-up: its last row in memory is the picture's top.
  for (size_t r = height; r-- > 0;) {
    const uint8_t* source = bottomRow + r * stride;
    DisableInterrupts();
    PortOut16(port, windowOpen);
    for (unsigned x = 0; x < width; ++x) StoreFarWord(window, pixel(source + size_t{x} * kBytesPerPixel));
    for (unsigned x = 0; x < fill; ++x) StoreFarWord(window, 0);
    PortOut16(port, windowClosed);
    EnableInterrupts();
  }
}

uint16_t Bgr24Word(const uint8_t* pixel) { return BoardRgbWord(pixel[2], pixel[1], pixel[0]); }

}  // namespace

void UploadRgb8(FarAddress window, const BITMAPINFOHEADER* format, const void* data, const uint16_t* table,
                WORD port, uint16_t width4) {
  if (table == nullptr) return;
  UploadRows<1>(window, format, data, port, width4, [table](const uint8_t* p) { return table[*p]; });
}

void UploadRgb16(FarAddress window, const BITMAPINFOHEADER* format, const void* data, const uint16_t* table,
                 WORD port, uint16_t width4) {
  if (table == nullptr) return;
  // Bit 15 of a 5-5-5 pixel means nothing.
  UploadRows<2>(window, format, data, port, width4,
                [table](const uint8_t* p) { return table[(p[0] | p[1] << 8) & 0x7FFF]; });
}

void UploadRgb24(FarAddress window, const BITMAPINFOHEADER* format, const void* data, WORD port,
                 uint16_t width4) {
  UploadRows<3>(window, format, data, port, width4, Bgr24Word);
}

void UploadRgb32(FarAddress window, const BITMAPINFOHEADER* format, const void* data, WORD port,
                 uint16_t width4) {
  UploadRows<4>(window, format, data, port, width4, Bgr24Word);
}
