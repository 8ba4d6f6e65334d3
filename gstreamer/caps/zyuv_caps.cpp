/*
 * Writes a stream's header, colour table and frame rate as GStreamer caps, and reads a header back
 * from such caps. The way back covers only width, height, bpp and fourcc: variant, framerate and
 * palette are written but not read again.
 */
#include "gstreamer/caps/zyuv_caps.h"

#include <algorithm>
#include <limits>

#include "media/avi/avi_reader.h"
#include "session/variant_names.h"

namespace {

// Exactly four characters are needed, since each is read by index; `fourcc` is left alone on
// failure.
bool FourccFromText(const char* text, uint32_t& fourcc) {
  if (text == nullptr || std::char_traits<char>::length(text) != 4) return false;
  fourcc = MakeFourCC(text[0], text[1], text[2], text[3]);
  return true;
}

}  // namespace

GstCaps* ZyuvStreamCaps(const VideoStreamFormat& format, FrameRate rate) {
  const BitmapInfoHeader& header = format.header;
  const std::string fourcc = FourCCText(header.biCompression);
  // GStreamer keeps frame rates as fractions of signed integers.
  const auto clamp = [](uint32_t value) {
    // A plain cast would turn 3000000000 negative; here it becomes 2147483647.
    return static_cast<gint>(std::min<uint32_t>(value, std::numeric_limits<gint>::max()));
  };
  GstCaps* caps = gst_caps_new_simple(
      kZyuvMediaType, "fourcc", G_TYPE_STRING, fourcc.c_str(), "bpp", G_TYPE_INT, static_cast<gint>(header.biBitCount),
      "width", G_TYPE_INT, static_cast<gint>(header.biWidth), "height", G_TYPE_INT, static_cast<gint>(header.biHeight),
      "framerate", GST_TYPE_FRACTION, clamp(rate.rate), clamp(rate.scale), nullptr);
  FormatVariant variant = FormatVariant::Compressed;
  // A bit count that names no variant is no error: the caps just go without the field.
  if (VariantOfBitCount(header.biBitCount, variant)) {
    gst_caps_set_simple(caps, "variant", G_TYPE_STRING, std::string(VariantName(variant)).c_str(), nullptr);
  }
  if (!format.colourTable.empty()) {
    GstBuffer* palette = gst_buffer_new_memdup(format.colourTable.data(), format.colourTable.size());
    gst_caps_set_simple(caps, "palette_data", GST_TYPE_BUFFER, palette, nullptr);
    // The caps hold their own reference by now, so ours is dropped.
    gst_buffer_unref(palette);
  }
  return caps;
}

bool ZyuvFormatFromCaps(const GstCaps* caps, BitmapInfoHeader& format, std::string& why) {
  const GstStructure* structure = gst_caps_get_structure(caps, 0);
  gint width = 0;
  gint height = 0;
  gint bpp = 0;
  if (!gst_structure_get_int(structure, "width", &width) || !gst_structure_get_int(structure, "height", &height) ||
      !gst_structure_get_int(structure, "bpp", &bpp)) {
    why = "caps without width, height or bpp";
    return false;
  }
  uint32_t fourcc = 0;
  if (!FourccFromText(gst_structure_get_string(structure, "fourcc"), fourcc)) {
    why = "caps without a four-character fourcc";
    return false;
  }
  // Checked before the cast to 16 bits, which would quietly turn 65560 into 24.
  if (bpp < 0 || bpp > std::numeric_limits<uint16_t>::max()) {
    why = "bpp " + std::to_string(bpp) + " is out of range";
    return false;
  }
  // Written only once every check has passed, so a failure leaves the caller's header as it was;
  // fields the caps don't carry get their defaults.
  format = BitmapInfoHeader{};
  format.biWidth = width;
  format.biHeight = height;
  format.biBitCount = static_cast<uint16_t>(bpp);
  format.biCompression = fourcc;
  return true;
}
