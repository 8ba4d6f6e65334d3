#include "compress_messages.h"

#include <cstdint>
#include <cstring>

#include "compress/dib_pixels.h"
#include "compress/encoder_routines.h"
#include "compress/zyuv_formats.h"
#include "driver/locked_block.h"

namespace {

constexpr DWORD kBytesPerStagedPixel = 3;
constexpr DWORD kChunkCode = mmioFOURCC('u', 'v', 0, 0);
constexpr DWORD kFrameFlags = AVIIF_KEYFRAME | AVIIF_TWOCC;

uint16_t Low16(LONG value) { return static_cast<uint16_t>(value & 0xFFFF); }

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
bool DepthTaken(WORD bitCount) { return bitCount == 8 || bitCount == 16 || bitCount == 24; }

bool Codable(const BITMAPINFOHEADER* input) {
  if (input->biWidth < static_cast<LONG>(kPixelsPerGroup) || input->biHeight <= 0) return false;
  if (input->biWidth > 0xFFFF || input->biHeight > 0xFFFF) return false;
  const uint64_t pixels = uint64_t{Low16(input->biWidth)} * Low16(input->biHeight);
  return kBytesPerStagedPixel * pixels <= static_cast<uint64_t>(INT32_MAX);
}

// A stated image size smaller than the rows the header describes would make
// the encoder read past the caller's pixels.
bool HoldsWholeFrame(const BITMAPINFOHEADER* input) {
  const uint64_t needed =
      DibRowBytes(Low16(input->biWidth), input->biBitCount) * Low16(input->biHeight);
  return input->biSizeImage == 0 || input->biSizeImage >= needed;
}

LRESULT TruncatedPackedSize(FormatVariant variant, LONG width, LONG height) {
  if (variant == Truncated) return static_cast<LONG>(static_cast<DWORD>(width) * static_cast<DWORD>(height));
  // In 32 bits: a 16-bit row size wraps past 5458 pixels and would ask the
  // caller for less room than the frame takes.
  const DWORD row = ((12u * Low16(width) + 31u) / 32u) * 4u;
  return static_cast<LONG>(row * static_cast<DWORD>(height));
}

bool EnsureStagingBuffer(const BITMAPINFOHEADER* input) {
  DriverGlobals& g = Globals();
  const DWORD bytes = kBytesPerStagedPixel * Low16(input->biWidth) * Low16(input->biHeight);
  return EnsureLockedBlock(g.compressBuffer, g.compressBufferBytes, bytes);
}

constexpr DWORD kPaletteEntries = 256;
constexpr DWORD kPaletteEntryBytes = 4;

// The colour table of an 8-bit input as the encoders read it: 256 entries.
// A table that announces fewer is copied and padded with black, so that a
// pixel index past its end reads no byte beyond the caller's header.
struct ColourTable {
  uint8_t bytes[kPaletteEntries * kPaletteEntryBytes];
};

const uint8_t* ColoursOf(const BITMAPINFOHEADER* input, ColourTable& padded) {
  const auto* table = reinterpret_cast<const uint8_t*>(input) + sizeof(BITMAPINFOHEADER);
  if (input->biBitCount != 8 || input->biClrUsed == 0 || input->biClrUsed >= kPaletteEntries) return table;
  std::memset(padded.bytes, 0, sizeof padded.bytes);
  std::memcpy(padded.bytes, table, input->biClrUsed * kPaletteEntryBytes);
  return padded.bytes;
}

// The rows the Truncated and Packed encoder reads: 8 and 16-bit pixels
// staged as blue, green, red triples; 24-bit rows as they are, since they
// already hold such triples (the staging buffer is still made for them, so
// that its allocation and failure come at the same calls for every depth).
struct EncoderRows {
  const uint8_t* rows;
  size_t stride;
};

EncoderRows StageFrame(const BITMAPINFOHEADER* input, const uint8_t* pixels, uint8_t* staging,
                       const uint8_t* colours) {
  const uint16_t width = Low16(input->biWidth);
  const uint16_t height = Low16(input->biHeight);
  const EncoderRoutines& encoders = Encoders();
  const EncoderRows staged{staging, size_t{kBytesPerStagedPixel} * width};
  switch (input->biBitCount) {
    case 8: encoders.stageFrom8(pixels, staging, width, height, colours); return staged;
    case 16: encoders.stageFrom16(pixels, staging, width, height); return staged;
    default: return {pixels, DibStride(width, kBytesPerStagedPixel)};
  }
}

}  // namespace

LRESULT CompressQuery(CodecInstance*, const BITMAPINFOHEADER* input,
                      const BITMAPINFOHEADER* output) {
  if (input == nullptr) return ICERR_BADFORMAT;
  if (input->biSize < sizeof(BITMAPINFOHEADER)) return ICERR_BADFORMAT;
  if (!DepthTaken(input->biBitCount)) return ICERR_BADFORMAT;
  if (input->biCompression != BI_RGB) return ICERR_BADFORMAT;
  if (!Codable(input)) return ICERR_BADFORMAT;
  if (output == nullptr) return ICERR_OK;
  if (output->biCompression != kFourccZyuv) return ICERR_BADFORMAT;
  FormatVariant named;
  if (!VariantOfBitCount(output->biBitCount, named)) return ICERR_BADFORMAT;
  if (output->biWidth != input->biWidth || output->biHeight != input->biHeight)
    return ICERR_BADFORMAT;
  return ICERR_OK;
}

LRESULT CompressGetFormat(CodecInstance* instance, const BITMAPINFOHEADER* input,
                          BITMAPINFOHEADER* output) {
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

LRESULT CompressGetSize(CodecInstance*, const BITMAPINFOHEADER* input,
                        const BITMAPINFOHEADER* output) {
  const FormatVariant variant = CurrentVariant();
  if (variant != Compressed && output != nullptr)
    return TruncatedPackedSize(variant, output->biWidth, output->biHeight);
  if (input == nullptr) return ICERR_BADFORMAT;
  // A caller without an output header yet is answered for the format
  // GetFormat proposes: the input's whole groups.
  if (variant != Compressed) return TruncatedPackedSize(variant, input->biWidth & ~LONG{3}, input->biHeight);
  return static_cast<LONG>(((3u * static_cast<DWORD>(input->biWidth)) >> 2) *
                               static_cast<DWORD>(input->biHeight) +
                           kCompressedHeaderBytes);
}

LRESULT CompressBegin(CodecInstance* instance, const BITMAPINFOHEADER* input,
                      const BITMAPINFOHEADER* output) {
  const LRESULT refused = CompressQuery(instance, input, output);
  if (refused != ICERR_OK) return refused;
  if (instance->compressActive++ > 0) return ICERR_OK;
  instance->compressVariant = Globals().formatVariant;
  if (SequenceVariant(instance) == Compressed) return ICERR_OK;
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
  if (DepthTaken(input->biBitCount)) {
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
    if (variant != Compressed && !EnsureStagingBuffer(input)) return ICERR_MEMORY;
    // The header names what the frame holds, whatever the caller passed.
    const uint16_t outputWidth = variant == Compressed ? width : Low16(output->biWidth);
    output->biBitCount = BitCountOfVariant(variant);
    output->biCompression = kFourccZyuv;
    output->biSizeImage = StatedFrameSize(variant, outputWidth, height);
    ColourTable padded;
    const uint8_t* colours = ColoursOf(input, padded);
    if (variant == Compressed) {
      Encoders().encodeCompressed(pixels, input->biBitCount, width, height, colours, out);
    } else {
      const EncoderRows rows = StageFrame(input, pixels, Globals().compressBuffer, colours);
      Encoders().encodeTruncatedPacked(rows.rows, rows.stride, out, width, height, outputWidth, variant);
    }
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
