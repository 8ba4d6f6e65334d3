#include "gstreamer/decode/picture_rows.h"

#include <cstring>

#include "media/image/widen_rows.h"

void StorePicture(const Bitmap& picture, GstVideoFrame& frame) {
  const uint64_t inStride = DibRowBytes(picture.width, 16);
  const auto outStride = static_cast<size_t>(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0));
  auto* out = static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
  const GstVideoFormat format = GST_VIDEO_FRAME_FORMAT(&frame);
  const WideningRoutines& widening = Widening();
  for (uint32_t row = 0; row < picture.height; ++row) {
    const uint8_t* in = picture.pixels.data() + (picture.height - 1 - row) * inStride;
    uint8_t* to = out + row * outStride;
    switch (format) {
      case GST_VIDEO_FORMAT_BGR: widening.widenRgb555Row(in, to, picture.width); break;
      case GST_VIDEO_FORMAT_RGB: widening.widenRgb555RowRedFirst(in, to, picture.width); break;
      default: std::memcpy(to, in, size_t{picture.width} * 2); break;
    }
  }
}
