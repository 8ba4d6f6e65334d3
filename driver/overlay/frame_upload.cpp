/*
 * Picks, by uploadFormat, the row loop and word converter that carry one frame to the board, and
 * works out how many bytes that choice reads. FrameIsShort and UploadFrame both take uploadFormat
 * from the globals, so the size test and the upload agree on the layout as long as it does not
 * change between them. UploadFrame does not make the size test itself: a caller has to ask
 * FrameIsShort first. Width and height come from the frame's own header, the board's row length
 * from the sequence.
 */
#include "driver/overlay/frame_upload.h"

#include "codec/dib_pixels.h"
#include "codec/zyuv_formats.h"
#include "driver/overlay/rgb_upload_rows.h"
#include "driver/overlay/upload_format.h"
#include "driver/overlay/zyuv_upload_rows.h"
#include "driver/state/driver_globals.h"
#include "driver/state/low_word.h"

namespace {

// The bytes the sequence's upload reads of a frame of this format; 0 for
// frames that are not uploaded.
uint64_t BytesUploaded(uint16_t uploadFormat, const BITMAPINFOHEADER& format) {
  const uint16_t width = Low16(format.biWidth);
  const uint16_t height = Low16(format.biHeight);
  // The product is formed in 64 bits: 65535 rows of 65535 32-bit pixels come to about 17 billion
  // bytes, which would wrap in 32.
  const auto rows = [&](unsigned bytesPerPixel) { return uint64_t{DibStride(width, bytesPerPixel)} * height; };
  switch (uploadFormat) {
    case kUploadCompressed: return FrameBytesOccupied(FormatVariant::Compressed, width, height);
    case kUploadTruncated: return FrameBytesOccupied(FormatVariant::Truncated, width, height);
    case kUploadPacked: return FrameBytesOccupied(FormatVariant::Packed, width, height);
    case kUploadRgb8: return rows(1);
    case kUploadRgb16: return rows(2);
    case kUploadRgb24: return rows(3);
    case kUploadRgb32: return rows(4);
    default: return 0;
  }
}

}  // namespace

bool FrameIsShort(const BITMAPINFOHEADER& format, DWORD dataBytes) {
  const uint64_t needed = BytesUploaded(Globals().uploadFormat, format);
  // A size of 0 counts as unknown, so a frame with both at 0 passes; one known size below the need
  // is enough to refuse it.
  return (dataBytes != 0 && dataBytes < needed) || (format.biSizeImage != 0 && format.biSizeImage < needed);
}

void UploadFrame(const BITMAPINFOHEADER* format, const void* data) {
  const DriverGlobals& g = Globals();
  const UploadTarget target{{g.frameBufferSelector, 0}, g.uploadTable, g.boardPort, g.width4};
  UploadFrameWith(Routines(), g.uploadFormat, target, format, data);
}

void UploadFrameWith(const CodecRoutines& routines, uint16_t uploadFormat, const UploadTarget& target,
                     const BITMAPINFOHEADER* format, const void* data) {
  // This must come before Low16, which would turn a height of -240 into 65296 rows.
  if (format == nullptr || !FrameSizeUploadable(*format)) return;
  const FarAddress window = target.window;
  const uint16_t width = Low16(format->biWidth);
  const uint16_t height = Low16(format->biHeight);
  const uint16_t width4 = target.width4;
  const auto rgb = [&](unsigned bytesPerPixel, const uint16_t* table, RgbWords words) {
    UploadRgbRows(window, format, data, table, target.port, width4, bytesPerPixel, words);
  };
  switch (uploadFormat) {
    case kUploadCompressed:
      UploadCompressedRows(window, format, data, target.table, width4, routines.compressedWords);
      break;
    case kUploadTruncated:
      UploadGroupRows(data, window, width, height, width4, kTruncatedGroupBytes, routines.truncatedWords);
      break;
    case kUploadPacked:
      UploadGroupRows(data, window, width, height, width4, kPackedGroupBytes, routines.packedWords);
      break;
    case kUploadRgb8: rgb(1, target.table, routines.rgb8Words); break;
    case kUploadRgb16: rgb(2, target.table, routines.rgb16Words); break;
    // 24 and 32-bit pixels are converted without a table; UploadRgbRows insists on one just for 1
    // and 2 bytes per pixel.
    case kUploadRgb24: rgb(3, nullptr, routines.rgb24Words); break;
    case kUploadRgb32: rgb(4, nullptr, routines.rgb32Words); break;
    default: break;
  }
}
