/*
 * Sends one frame to the board's frame-buffer window through the routine table that Uploads()
 * returns, and tells beforehand whether the frame holds enough bytes for it. Both functions pick
 * their case by the uploadFormat in DriverGlobals, so the switch in BytesUploaded and the one in
 * UploadFrame have to name the same formats. A caller asks FrameIsShort first, since UploadFrame
 * does not check sizes itself.
 */
#include "frame_upload.h"

#include "compress/dib_pixels.h"
#include "compress/zyuv_formats.h"
#include "driver/driver_globals.h"
#include "low_word.h"
#include "upload_format.h"
#include "upload_routines.h"

namespace {

// The bytes the sequence's upload reads of a frame of this format; 0 for
// frames that are not uploaded.
uint64_t BytesUploaded(uint16_t uploadFormat, const BITMAPINFOHEADER& format) {
  const uint16_t width = Low16(format.biWidth);
  const uint16_t height = Low16(format.biHeight);
  const auto rows = [&](unsigned bytesPerPixel) {
    return uint64_t{DibStride(width, bytesPerPixel)} * height;
  };
  switch (uploadFormat) {
    case kUploadCompressed: return FrameBytesOccupied(Compressed, width, height);
    case kUploadTruncated: return FrameBytesOccupied(Truncated, width, height);
    case kUploadPacked: return FrameBytesOccupied(Packed, width, height);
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
  // The two sizes are tested separately, so a large enough dataBytes does not excuse a biSizeImage
  // that is too small; 0 in either skips its test.
  return (dataBytes != 0 && dataBytes < needed) || (format.biSizeImage != 0 && format.biSizeImage < needed);
}

void UploadFrame(const BITMAPINFOHEADER* format, const void* data) {
  const DriverGlobals& g = Globals();
  const FarAddress window{g.frameBufferSelector, 0};
  const uint16_t width = Low16(format->biWidth);
  const uint16_t height = Low16(format->biHeight);
  // The table holds plain or vector routines with the same signatures, so the switch need not know
  // which it calls.
  const UploadRoutines& u = Uploads();
  switch (g.uploadFormat) {
    case kUploadCompressed: u.uploadCompressedFrame(window, format, data, g.uploadTable, g.width4); break;
    case kUploadRgb8: u.uploadRgb8(window, format, data, g.uploadTable, g.boardPort, g.width4); break;
    case kUploadRgb16: u.uploadRgb16(window, format, data, g.uploadTable, g.boardPort, g.width4); break;
    case kUploadTruncated: u.uploadTruncatedFrame(data, window, width, height, g.width4); break;
    case kUploadPacked: u.uploadPackedFrame(data, window, width, height, g.width4); break;
    case kUploadRgb24: u.uploadRgb24(window, format, data, g.boardPort, g.width4); break;
    case kUploadRgb32: u.uploadRgb32(window, format, data, g.boardPort, g.width4); break;
    default: break;
  }
}
