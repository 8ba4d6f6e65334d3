/*
 * Describes a mapped frame's first plane as a start, a stride and a routine that stores one row,
 * chosen by pixel format.
 */
#include "gstreamer/decode/picture_rows.h"

#include <cstring>

#include "media/image/widen_rows.h"

namespace {

// Two bytes a pixel: a width of 640 copies 1280 bytes and leaves any stride padding untouched.
void CopyRgb555Row(const uint8_t* rgb555, uint8_t* out, uint32_t width) { std::memcpy(out, rgb555, size_t{width} * 2); }

}  // namespace

PictureRows RowsOf(GstVideoFrame& frame) {
  PictureRows rows;
  rows.top = static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
  rows.stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
  const WideningRoutines& widening = Widening();
  switch (GST_VIDEO_FRAME_FORMAT(&frame)) {
    case GST_VIDEO_FORMAT_BGR: rows.store = widening.widenRgb555Row; break;
    case GST_VIDEO_FORMAT_RGB: rows.store = widening.widenRgb555RowRedFirst; break;
    default: rows.store = CopyRgb555Row; break;
  }
  return rows;
}
