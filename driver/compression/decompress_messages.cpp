#include "driver/compression/decompress_messages.h"

#include <cstring>

#include "codec/dib_pixels.h"
#include "codec/whole_frame.h"
#include "codec/zyuv_formats.h"
#include "driver/compression/decompress_table.h"
#include "driver/state/locked_block.h"
#include "driver/state/low_word.h"

namespace {

constexpr WORD kOutputBitCount = 16;
constexpr uint64_t kLargestFormatBytes = 0xFFFF;

// The unpack buffer holds W x H words of the frame in hand (at least one
// word, so that an empty frame still makes a block).
bool EnsureDecompressBuffer(const BITMAPINFOHEADER* input) {
  DriverGlobals& g = Globals();
  DWORD bytes = 2u * Low16(input->biWidth) * Low16(input->biHeight);
  if (bytes == 0) bytes = 2;
  return EnsureLockedBlock(g.decompressBuffer, g.decompressBufferBytes, bytes);
}

// The table and the buffer are shared: another instance's last End may have
// released them under a running sequence, so every frame checks.
LRESULT EnsureSequenceResources(const BITMAPINFOHEADER* input) {
  if (Globals().yuvToRgbTable == nullptr) BuildYuvToRgbTable();
  if (Globals().yuvToRgbTable == nullptr) return ICERR_BADFORMAT;
  return EnsureDecompressBuffer(input) ? ICERR_OK : ICERR_MEMORY;
}

// The bitmap GetFormat proposes: the width rounded up to whole groups.
uint64_t ProposedImageBytes(const BITMAPINFOHEADER* input) {
  const uint64_t width = (static_cast<uint64_t>(input->biWidth) + 3u) & ~uint64_t{3};
  return width * static_cast<uint64_t>(input->biHeight) * 2u;
}

// The decoders take the low 16 bits of the sizes, and the caller holds the
// bitmap GetFormat states in 32 bits: a negative size, or one past 16 bits,
// would be decoded into more than the caller was told to hold.
bool Decodable(const BITMAPINFOHEADER* input) {
  if (input->biWidth < 0 || input->biWidth > 0xFFFF || input->biHeight < 0 || input->biHeight > 0xFFFF) return false;
  return ProposedImageBytes(input) <= 0xFFFFFFFFu;
}

}  // namespace

LRESULT DecompressQuery(CodecInstance*, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output) {
  if (input == nullptr || !IsZyuvFourcc(input->biCompression)) return ICERR_BADFORMAT;
  if (input->biSize < sizeof(BITMAPINFOHEADER) || !Decodable(input)) return ICERR_BADFORMAT;
  if (output == nullptr) return ICERR_OK;
  if (output->biCompression != BI_RGB || output->biBitCount != kOutputBitCount || output->biWidth != input->biWidth ||
      output->biHeight != input->biHeight)
    return ICERR_BADFORMAT;
  return ICERR_OK;
}

LRESULT DecompressGetFormat(CodecInstance* instance, const BITMAPINFOHEADER* input, BITMAPINFOHEADER* output) {
  const LRESULT refused = DecompressQuery(instance, input, nullptr);
  if (refused != ICERR_OK) return refused;
  // The size is answered in 16 bits; a header and colour table that do not
  // fit would wrap to a block too small for the header written into it.
  const uint64_t wanted = uint64_t{input->biSize} + kColourTableEntryBytes * uint64_t{input->biClrUsed};
  if (wanted > kLargestFormatBytes) return ICERR_BADFORMAT;
  const auto bytes = static_cast<uint16_t>(wanted);
  if (output == nullptr) return bytes;
  std::memcpy(output, input, bytes);
  output->biBitCount = kOutputBitCount;
  output->biCompression = BI_RGB;
  output->biSizeImage = static_cast<DWORD>(ProposedImageBytes(input));
  return ICERR_OK;
}

LRESULT DecompressGetPalette(CodecInstance*, const BITMAPINFOHEADER*, BITMAPINFOHEADER*) { return ICERR_UNSUPPORTED; }

LRESULT DecompressBegin(CodecInstance* instance, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output) {
  const LRESULT refused = DecompressQuery(instance, input, output);
  if (refused != ICERR_OK) return refused;
  if (instance->decompressActive++ > 0) return ICERR_OK;
  return EnsureSequenceResources(input);
}

LRESULT Decompress(CodecInstance* instance, ICDECOMPRESS* frame, LPARAM) {
  if (frame == nullptr) return ICERR_BADPARAM;
  const BITMAPINFOHEADER* input = frame->lpbiInput;
  const BITMAPINFOHEADER* output = frame->lpbiOutput;
  if (instance->decompressActive == 0) {
    const LRESULT refused = DecompressBegin(instance, input, output);
    if (refused != ICERR_OK) return refused;
  }
  if (input == nullptr) return ICERR_BADFORMAT;
  const LRESULT missing = EnsureSequenceResources(input);
  if (missing != ICERR_OK) return missing;
  if (frame->dwFlags & ICDECOMPRESS_HURRYUP) return ICERR_OK;
  FormatVariant variant;
  if (!IsZyuvFourcc(input->biCompression) || !VariantOfBitCount(input->biBitCount, variant)) return ICERR_OK;
  const uint16_t width = Low16(input->biWidth);
  const uint16_t height = Low16(input->biHeight);
  // The bitmap is written at the input's size; another size would be
  // written past its end, and a short frame read past its end. Only a
  // Compressed frame is decoded without an output header: the other two
  // are converted at the size it states.
  if (output == nullptr) {
    if (variant != FormatVariant::Compressed) return ICERR_BADPARAM;
  } else if (Low16(output->biWidth) != width || Low16(output->biHeight) != height) {
    return ICERR_BADFORMAT;
  }
  if (input->biSizeImage != 0 && input->biSizeImage < FrameBytesOccupied(variant, width, height))
    return ICERR_BADFORMAT;
  const DriverGlobals& g = Globals();
  DecodeFrame(variant, static_cast<const uint8_t*>(frame->lpInput), width, height, g.yuvToRgbTable, g.decompressBuffer,
              static_cast<uint8_t*>(frame->lpOutput));
  return ICERR_OK;
}

LRESULT DecompressEnd(CodecInstance* instance) {
  if (instance->decompressActive == 0) return ICERR_ERROR;
  if (--instance->decompressActive > 0) return ICERR_OK;
  DriverGlobals& g = Globals();
  if (g.yuvToRgbTable != nullptr) FreeYuvToRgbTable();
  ReleaseLockedBlock(g.decompressBuffer, g.decompressBufferBytes);
  return ICERR_OK;
}
