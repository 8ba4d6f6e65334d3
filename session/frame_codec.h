// Frames through the driver, as a Video for Windows program codes them: the
// tool's only door to the codec. A session loads its own copy of the driver
// module (its own data segment), opens it once for compression and once for
// decompression, and keeps each sequence begun for as long as the format
// stays the same, so that a run of frames costs no table build and no
// allocation per frame. One session serves one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "codec/zyuv_formats.h"
#include "media/common/bitmap_info_header.h"
#include "media/image/bitmap.h"

// What ICCompress says about the frame besides its bytes.
struct CodedFrameInfo {
  char chunkCode[2] = {'d', 'c'};  // the two characters after the stream number
  bool keyframe = false;
  FormatVariant variant = FormatVariant::Compressed;  // what the output header names
};

// The header of a zyuv frame of this variant and shape, its size unstated.
inline BitmapInfoHeader ZyuvFrameFormat(FormatVariant variant, uint16_t width, uint16_t height) {
  BitmapInfoHeader format;
  format.biWidth = width;
  format.biHeight = height;
  format.biBitCount = BitCountOfVariant(variant);
  format.biCompression = kFourccZyuv;
  return format;
}

// Why the driver refuses to decode frames of this size, in words, when the
// size is the reason (their picture would not fit a bitmap's 32-bit size);
// empty otherwise.
std::string SizeRefusal(const BitmapInfoHeader& format);

// Where DecompressRows puts a frame's picture: its top row at `top`, each
// row below `stride` bytes further on (negative for a bottom-up bitmap),
// each made by `store` from `width` pixels of the driver's 16-bit 5-5-5 row.
struct PictureRows {
  using Store = void (*)(const uint8_t* rgb555, uint8_t* out, uint32_t width);
  uint8_t* top = nullptr;
  ptrdiff_t stride = 0;
  Store store = nullptr;
};

class CodecSession {
 public:
  // Loads the driver, which reads its settings (system.ini) now. Throws
  // ToolError when the driver cannot be opened.
  CodecSession();
  ~CodecSession();
  CodecSession(const CodecSession&) = delete;
  CodecSession& operator=(const CodecSession&) = delete;

  // The zyuv format the driver proposes for pictures of this shape: the
  // width rounded down to a multiple of 4, the variant of its setting. The
  // sequence is begun, so that a size the driver cannot take (or its memory
  // for the sequence) shows before any picture is made. Throws FormatError
  // when the driver refuses the picture.
  BitmapInfoHeader ProposedFormat(const PictureShape& picture);

  // Compresses one picture (8, 16 or 24-bit) into `frame`, which is resized
  // to the bytes the frame occupies and keeps its storage between calls.
  // Columns past the last group of four are not coded. Throws FormatError.
  CodedFrameInfo Compress(const Bitmap& picture, std::vector<uint8_t>& frame, uint32_t frameNumber = 0);

  // Whether the driver takes frames of this format (ICDecompressQuery).
  bool AcceptsFormat(const BitmapInfoHeader& format);
  // Begins decoding frames of this format now (Decompress does it when the
  // format changes), so that a refused format shows before any frame is
  // read. Throws FormatError.
  void BeginDecompression(const BitmapInfoHeader& format);

  // Decodes one frame of `format` into `picture`, the driver's bottom-up
  // 16-bit 5-5-5 bitmap of the frame's size (made anew only when the size
  // changes; columns past the last group of four stay as they were). The
  // driver is told the frame's real length and refuses a frame too short
  // for its format. Throws FormatError.
  void Decompress(const BitmapInfoHeader& format, std::span<const uint8_t> frame, Bitmap& picture);

  // The same frame straight into the caller's rows, without a whole 16-bit
  // picture between: the driver decodes a band of rows at a time into a
  // small 16-bit bitmap of the session's own (a frame's rows are coded each
  // on its own), and each band's rows go to their place, copied or widened
  // by `rows.store`, while they are still in the cache. Columns past the
  // last group of four are black. Throws FormatError as Decompress does.
  void DecompressRows(const BitmapInfoHeader& format, std::span<const uint8_t> frame, const PictureRows& rows);

  // The same frame into `picture` at 24 bits: the bytes of Decompress
  // followed by ToRgb24, without a second pass over the whole picture
  // (DecompressRows into the bitmap, each band widened). Throws FormatError
  // as Decompress does.
  void DecompressWidened(const BitmapInfoHeader& format, std::span<const uint8_t> frame, Bitmap& picture);

 private:
  struct Driver;
  void BeginCompression(const PictureShape& picture);
  // BeginDecompression, then the check that `frame` is long enough.
  void BeginFrame(const BitmapInfoHeader& format, std::span<const uint8_t> frame);

  std::unique_ptr<Driver> driver_;
  std::vector<uint8_t> cropped_;    // rows cut to a multiple of 4 pixels
  Bitmap band_;                     // DecompressRows's 16-bit rows
  std::vector<uint8_t> bandFrame_;  // a Compressed band: the header, then its rows
};

// session.ProposedFormat(shape), asked before any picture of that shape is
// made, so that a size the driver cannot take costs no memory; a refusal is
// a ToolError naming `file`.
BitmapInfoHeader DriverFormatFor(CodecSession& session, const PictureShape& shape, const std::string& file);
