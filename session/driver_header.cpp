#include "session/driver_header.h"

namespace {

// The two headers have the same fields of the same types in the same order.
template <typename To, typename From>
To FieldForField(const From& h) {
  return {h.biSize,      h.biWidth,         h.biHeight,        h.biPlanes,  h.biBitCount,    h.biCompression,
          h.biSizeImage, h.biXPelsPerMeter, h.biYPelsPerMeter, h.biClrUsed, h.biClrImportant};
}

}  // namespace

BITMAPINFOHEADER ToDriver(const BitmapInfoHeader& header) { return FieldForField<BITMAPINFOHEADER>(header); }
BitmapInfoHeader FromDriver(const BITMAPINFOHEADER& header) { return FieldForField<BitmapInfoHeader>(header); }
