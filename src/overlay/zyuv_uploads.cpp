#include "zyuv_uploads.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "compress/zyuv_formats.h"
#include "decompress/frame_decoders.h"
#include "low_word.h"

namespace {

unsigned RowPadding(uint32_t groups, uint16_t width4) {
  const uint32_t sent = groups * kPixelsPerGroup;
  return width4 > sent ? width4 - sent : 0;
}

void SendZeros(FarAddress window, unsigned count) {
  for (unsigned i = 0; i < count; ++i) StoreFarWord(window, 0);
}

uint16_t YuvWord(unsigned chromaNibbles, uint8_t luma) {
  return static_cast<uint16_t>((chromaNibbles & 0xFF) << 8 | luma);
}

struct Deltas {
  uint8_t luma[16];
  uint8_t chroma[16];
};

void UploadCompressedRow(FarAddress window, const uint8_t* in, uint32_t groups, const uint16_t* table,
                         const Deltas& deltas) {
  uint8_t y = 0;
  uint8_t u = 0;
  uint8_t v = 0;
  for (uint32_t g = 0; g < groups; ++g, in += kCompressedGroupBytes) {
    if (g == 0) {
      // The first group holds Y0, U and V as absolute top nibbles.
      y = static_cast<uint8_t>((in[0] & 0x0F) << 4);
      u = static_cast<uint8_t>(in[0] & 0xF0);
      v = static_cast<uint8_t>(in[1] & 0xF0);
    } else {
      // The board takes chroma with bit 0 clear, and the next group adds to that.
      u = static_cast<uint8_t>((u + deltas.chroma[in[0] >> 4]) & 0xFE);
      v = static_cast<uint8_t>((v + deltas.chroma[in[1] >> 4]) & 0xFE);
      y = static_cast<uint8_t>(y + deltas.luma[in[0] & 0x0F]);
    }
    // The word at byte offset v * 256 + u: the nibbles of pixels 0 to 3, most significant first.
    const unsigned nibbles = table[(v * 256u + u) / sizeof(uint16_t)];
    const unsigned high = nibbles >> 8;
    const unsigned low = nibbles & 0xFF;
    const uint8_t y0 = y;
    const auto y1 = static_cast<uint8_t>(y0 + deltas.luma[in[1] & 0x0F]);
    const auto y2 = static_cast<uint8_t>(y1 + deltas.luma[in[2] & 0x0F]);
    y = static_cast<uint8_t>(y2 + deltas.luma[in[2] >> 4]);
    // Pixels 1 and 3 carry the nibble of pixels 0 and 2 in bits 15-12 as well.
    StoreFarWord(window, YuvWord(high >> 4, y0));
    StoreFarWord(window, static_cast<uint16_t>(high << 8 | y1));
    StoreFarWord(window, YuvWord(low >> 4, y2));
    StoreFarWord(window, static_cast<uint16_t>(low << 8 | y));
  }
}

// The unpacked words of the VGA path carry the chroma nibble in bits 15-12;
// the board wants it in bits 11-8, with nothing above.
uint16_t BoardWordOfUnpacked(uint16_t unpacked) {
  return YuvWord(unpacked >> 12, static_cast<uint8_t>(unpacked & 0xFF));
}

using Unpacker = void (*)(const uint8_t* source, uint16_t* destination, uint16_t width, uint16_t height);

// Groups are unpacked a run at a time into a small buffer on the stack.
constexpr uint32_t kGroupsPerRun = 64;

void UploadUnpackedFrame(const void* data, FarAddress window, uint16_t width, uint16_t height,
                         uint16_t width4, unsigned groupBytes, Unpacker unpack) {
  if (data == nullptr || window.selector == 0) return;
  const uint32_t groups = width / kPixelsPerGroup;
  const unsigned padding = RowPadding(groups, width4);
  const auto* in = static_cast<const uint8_t*>(data);
  uint16_t words[kGroupsPerRun * kPixelsPerGroup];
  for (uint32_t row = 0; row < height; ++row) {
    for (uint32_t done = 0; done < groups;) {
      const uint32_t run = std::min(kGroupsPerRun, groups - done);
      unpack(in, words, static_cast<uint16_t>(run * kPixelsPerGroup), 1);
      for (uint32_t i = 0; i < run * kPixelsPerGroup; ++i) {
        const auto offset = static_cast<WORD>(window.offset + (i % kPixelsPerGroup) * sizeof(uint16_t));
        StoreFarWord({window.selector, offset}, BoardWordOfUnpacked(words[i]));
      }
      in += size_t{run} * groupBytes;
      done += run;
    }
    SendZeros(window, padding);
  }
}

}  // namespace

void UploadCompressedFrame(FarAddress window, const BITMAPINFOHEADER* format, const void* data,
                           const uint16_t* table, uint16_t width4) {
  if (format == nullptr || data == nullptr || window.selector == 0 || table == nullptr) return;
  const uint16_t width = Low16(format->biWidth);
  const uint16_t height = Low16(format->biHeight);
  const uint32_t groups = width / kPixelsPerGroup;
  const unsigned padding = RowPadding(groups, width4);
  const auto* frame = static_cast<const uint8_t*>(data);
  // The frame carries its own step tables.
  Deltas deltas;
  std::memcpy(deltas.luma, frame + kLumaDeltasOffset, sizeof deltas.luma);
  std::memcpy(deltas.chroma, frame + kChromaDeltasOffset, sizeof deltas.chroma);
  const uint8_t* rows = frame + kCompressedHeaderBytes;
  const size_t rowBytes = size_t{kCompressedGroupBytes} * groups;
  for (size_t row = 0; row < height; ++row) {
    UploadCompressedRow(window, rows + row * rowBytes, groups, table, deltas);
    SendZeros(window, padding);
  }
}

void UploadTruncatedFrame(const void* data, FarAddress window, uint16_t width, uint16_t height,
                          uint16_t width4) {
  UploadUnpackedFrame(data, window, width, height, width4, kTruncatedGroupBytes, UnpackTruncatedFrame);
}

void UploadPackedFrame(const void* data, FarAddress window, uint16_t width, uint16_t height,
                       uint16_t width4) {
  UploadUnpackedFrame(data, window, width, height, width4, kPackedGroupBytes, UnpackPackedFrame);
}
