#include "driver/overlay/rgb_upload_rows.h"

#include <algorithm>
#include <cstddef>

#include "board/board_interface.h"
#include "codec/dib_pixels.h"
#include "driver/overlay/board_registers.h"
#include "driver/overlay/upload_stream.h"
#include "driver/state/driver_globals.h"
#include "driver/state/low_word.h"

namespace {

// Index and value in one 16-bit port write: the index reaches the index
// port, the value the data port.
WORD RegisterPair(uint8_t index, uint8_t value) { return static_cast<WORD>(value << 8 | index); }

}  // namespace

void UploadRgbRows(FarAddress window, const BITMAPINFOHEADER* format, const void* data, const uint16_t* table,
                   WORD port, uint16_t width4, unsigned bytesPerPixel, RgbWords convert) {
  if (format == nullptr || data == nullptr || window.selector == 0) return;
  // 8 and 16-bit pixels go through the table.
  if (bytesPerPixel <= 2 && table == nullptr) return;
  const uint16_t width = Low16(format->biWidth);
  const uint16_t height = Low16(format->biHeight);
  if (width == 0 || height == 0) return;
  const size_t stride = DibStride(width, bytesPerPixel);
  const unsigned fill = width4 > width ? unsigned{width4} - width : 0;
  const uint8_t control = ReadBoardRegisterAt(port, kRegisterControl);
  const WORD windowOpen = RegisterPair(kRegisterControl, static_cast<uint8_t>(control | kControlWindowEnable));
  const WORD windowClosed = RegisterPair(kRegisterControl, static_cast<uint8_t>(control & ~kControlWindowEnable));
  const auto* bottomRow = static_cast<const uint8_t*>(data);
  uint16_t words[kRunWords];
  // The DIB is bottom-up: its last row in memory is the picture's top.
  for (size_t r = height; r-- > 0;) {
    const uint8_t* source = bottomRow + r * stride;
    DisableInterrupts();
    PortOut16(port, windowOpen);
    for (size_t x = 0; x < width; x += kRunWords) {
      const size_t run = std::min(kRunWords, size_t{width} - x);
      convert(words, source + x * bytesPerPixel, run, table);
      StoreFarWords(window, words, run);
    }
    SendZeroWords(window, fill);
    PortOut16(port, windowClosed);
    EnableInterrupts();
  }
}
