#include "gstreamer/decode/picture_rows.h"

#include <cstring>

#include "media/common/little_endian.h"
#include "media/image/rgb24.h"

namespace {

// One row of 5-5-5 words as 8-bit channels, blue first or red first.
template <bool kBlueFirst>
void WidenRow(const uint8_t* in, uint8_t* out, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, out += 3) {
    const uint16_t p = LoadLe16(in + 2 * x);
    const uint8_t blue = Widen5(p & 0x1Fu);
    const uint8_t red = Widen5(p >> 10 & 0x1Fu);
    out[0] = kBlueFirst ? blue : red;
    out[1] = Widen5(p >> 5 & 0x1Fu);
    out[2] = kBlueFirst ? red : blue;
  }
}

}  // namespace

void StorePicture(const Bitmap& picture, GstVideoFrame& frame) {
  const uint64_t inStride = DibRowBytes(picture.width, 16);
  const auto outStride = static_cast<size_t>(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0));
  auto* out = static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
  const GstVideoFormat format = GST_VIDEO_FRAME_FORMAT(&frame);
  for (uint32_t row = 0; row < picture.height; ++row) {
    const uint8_t* in = picture.pixels.data() + (picture.height - 1 - row) * inStride;
    uint8_t* to = out + row * outStride;
    switch (format) {
      case GST_VIDEO_FORMAT_BGR: WidenRow<true>(in, to, picture.width); break;
      case GST_VIDEO_FORMAT_RGB: WidenRow<false>(in, to, picture.width); break;
      default: std::memcpy(to, in, size_t{picture.width} * 2); break;
    }
  }
}
