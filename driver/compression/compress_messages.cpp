#include "driver/compression/compress_messages.h"

#include <cstdint>
#include <cstring>

#include "codec/dib_pixels.h"
#include "codec/whole_frame.h"
#include "codec/zyuv_formats.h"
#include "driver/state/locked_block.h"
#include "driver/state/low_word.h"

namespace {

constexpr DWORD kChunkCode = mmioFOURCC('u', 'v', 0, 0);
constexpr DWORD kFrameFlags = AVIIF_KEYFRAME | AVIIF_TWOCC;

FormatVariant CurrentVariant() { return static_cast<FormatVariant>(Globals().formatVariant); }
FormatVariant SequenceVariant(const CodecInstance* instance) {
  return static_cast<FormatVariant>(instance->compressVariant);
}

// The format's size is answered in 16 signed bits; a longer header could not
// be copied into the block that answer makes the caller allocate.
constexpr DWORD kLargestHeaderBytes = 0x7FFF;

// The encoders need at least one group of four pixels and one row; a
// top-down (negative height) DIB is not taken. They take the low 16 bits of
// the sizes, and the staging buffer (larger than any frame) is counted in 32
// bits: a larger picture would be coded as another one, into a buffer whose
// size had wrapped.
bool Codable(const BITMAPINFOHEADER* input) {
  if (input->biWidth < static_cast<LONG>(kPixelsPerGroup) || input->biHeight <= 0) return false;
  if (input->biWidth > 0xFFFF || input->biHeight > 0xFFFF) return false;
  return StagingBytes(Low16(input->biWidth), Low16(input->biHeight)) <= static_cast<uint64_t>(INT32_MAX);
}

// A stated image size smaller than the rows the header describes would make
// the encoder read past the caller's pixels.
bool HoldsWholeFrame(const BITMAPINFOHEADER* input) {
  const uint64_t needed = DibRowBytes(Low16(input->biWidth), input->biBitCount) * Low16(input->biHeight);
  return input->biSizeImage == 0 || input->biSizeImage >= needed;
}

// The format header's size of a frame, from a header's 32-bit sizes.
LRESULT StatedSize(FormatVariant variant, LONG width, LONG height) {
  return static_cast<LONG>(StatedFrameSize(variant, static_cast<DWORD>(width), static_cast<DWORD>(height)));
}

bool EnsureStagingBuffer(const BITMAPINFOHEADER* input) {
  DriverGlobals& g = Globals();
  const auto bytes = static_cast<DWORD>(StagingBytes(Low16(input->biWidth), Low16(input->biHeight)));
  return EnsureLockedBlock(g.compressBuffer, g.compressBufferBytes, bytes);
}

constexpr DWORD kPaletteEntries = 256;

// The colour table of an 8-bit input as the encoders read it: 256 entries.
// A table that announces fewer is copied and padded with black, so that a
// pixel index past its end reads no byte beyond the caller's header.
struct ColourTable {
  uint8_t bytes[kPaletteEntries * kColourTableEntryBytes];
};

const uint8_t* ColoursOf(const BITMAPINFOHEADER* input, ColourTable& padded) {
  const auto* table = reinterpret_cast<const uint8_t*>(input) + sizeof(BITMAPINFOHEADER);
  if (input->biBitCount != 8 || input->biClrUsed == 0 || input->biClrUsed >= kPaletteEntries) return table;
  std::memset(padded.bytes, 0, sizeof padded.bytes);
  std::memcpy(padded.bytes, table, input->biClrUsed * kColourTableEntryBytes);
  return padded.bytes;
}

}  // namespace

LRESULT CompressQuery(CodecInstance*, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output) {
  if (input == nullptr) return ICERR_BADFORMAT;
  if (input->biSize < sizeof(BITMAPINFOHEADER)) return ICERR_BADFORMAT;
  if (!EncodesDepth(input->biBitCount)) return ICERR_BADFORMAT;
  if (input->biCompression != BI_RGB) return ICERR_BADFORMAT;
  if (!Codable(input)) return ICERR_BADFORMAT;
  if (output == nullptr) return ICERR_OK;
  if (output->biCompression != kFourccZyuv) return ICERR_BADFORMAT;
  FormatVariant named;
  if (!VariantOfBitCount(output->biBitCount, named)) return ICERR_BADFORMAT;
  if (output->biWidth != input->biWidth || output->biHeight != input->biHeight) return ICERR_BADFORMAT;
  return ICERR_OK;
}

LRESULT CompressGetFormat(CodecInstance* instance, const BITMAPINFOHEADER* input, BITMAPINFOHEADER* output) {
  const LRESULT refused = CompressQuery(instance, input, nullptr);
  if (refused != ICERR_OK) return refused;
  if (input->biSize > kLargestHeaderBytes) return ICERR_BADFORMAT;
  if (output == nullptr) return static_cast<int16_t>(input->biSize & 0xFFFF);
  std::memcpy(output, input, input->biSize);
  output->biCompression = kFourccZyuv;
  output->biClrUsed = 0;
  output->biClrImportant = 0;
  output->biWidth &= ~LONG{3};
  output->biSizeImage = static_cast<DWORD>(CompressGetSize(instance, input, output));
  output->biBitCount = BitCountOfVariant(CurrentVariant());
  return ICERR_OK;
}

LRESULT CompressGetSize(CodecInstance*, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output) {
  // A Compressed frame is as large as its input; the others follow the
  // output header, as the caller will allocate for it.
  const FormatVariant variant = CurrentVariant();
  if (variant != FormatVariant::Compressed && output != nullptr)
    return StatedSize(variant, output->biWidth, output->biHeight);
  if (input == nullptr) return ICERR_BADFORMAT;
  // A caller without an output header yet is answered for the format
  // GetFormat proposes: the input's whole groups.
  const LONG width = variant == FormatVariant::Compressed ? input->biWidth : input->biWidth & ~LONG{3};
  return StatedSize(variant, width, input->biHeight);
}

LRESULT CompressBegin(CodecInstance* instance, const BITMAPINFOHEADER* input, const BITMAPINFOHEADER* output) {
  const LRESULT refused = CompressQuery(instance, input, output);
  if (refused != ICERR_OK) return refused;
  if (instance->compressActive++ > 0) return ICERR_OK;
  instance->compressVariant = Globals().formatVariant;
  if (SequenceVariant(instance) == FormatVariant::Compressed) return ICERR_OK;
  return EnsureStagingBuffer(input) ? ICERR_OK : ICERR_MEMORY;
}

LRESULT Compress(CodecInstance* instance, ICCOMPRESS* frame, LPARAM) {
  if (frame == nullptr) return ICERR_BADPARAM;
  const BITMAPINFOHEADER* input = frame->lpbiInput;
  BITMAPINFOHEADER* output = frame->lpbiOutput;
  if (instance->compressActive == 0) {
    const LRESULT refused = CompressBegin(instance, input, output);
    if (refused != ICERR_OK) return refused;
  }
  if (input == nullptr) return ICERR_BADFORMAT;
  // Nothing of a depth the encoders do not take is read, so its sizes are
  // not checked: the frame is answered as coded, with its chunk code and flags.
  if (EncodesDepth(input->biBitCount)) {
    if (!Codable(input) || !HoldsWholeFrame(input)) return ICERR_BADFORMAT;
    // The header is written, and for Truncated and Packed it gives the width.
    if (output == nullptr) return ICERR_BADPARAM;
    const auto* pixels = static_cast<const uint8_t*>(frame->lpInput);
    auto* out = static_cast<uint8_t*>(frame->lpOutput);
    const uint16_t width = Low16(input->biWidth);
    const uint16_t height = Low16(input->biHeight);
    const FormatVariant variant = SequenceVariant(instance);
    // The staging buffer may be missing or too small here: another instance
    // released it, or the input grew.
    if (variant != FormatVariant::Compressed && !EnsureStagingBuffer(input)) return ICERR_MEMORY;
    // The header names what the frame holds, whatever the caller passed.
    const uint16_t outputWidth = variant == FormatVariant::Compressed ? width : Low16(output->biWidth);
    output->biBitCount = BitCountOfVariant(variant);
    output->biCompression = kFourccZyuv;
    output->biSizeImage = StatedFrameSize(variant, outputWidth, height);
    ColourTable padded;
    const RgbInput picture{pixels, input->biBitCount, width, height, ColoursOf(input, padded)};
    // The staging buffer is made for 24-bit input too (above), so that its
    // allocation and failure come at the same calls for every depth.
    EncodeFrame(variant, picture, outputWidth, Globals().compressBuffer, out);
  }
  if (frame->lpckid != nullptr) *frame->lpckid = kChunkCode;
  if (frame->lpdwFlags != nullptr) *frame->lpdwFlags = kFrameFlags;
  return ICERR_OK;
}

LRESULT CompressEnd(CodecInstance* instance) {
  if (instance->compressActive == 0) return ICERR_ERROR;
  if (--instance->compressActive > 0) return ICERR_OK;
  DriverGlobals& g = Globals();
  ReleaseLockedBlock(g.compressBuffer, g.compressBufferBytes);
  return ICERR_OK;
}
