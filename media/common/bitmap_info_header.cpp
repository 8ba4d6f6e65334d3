/*
 * Converts the 40-byte bitmap header between its stored bytes and the record, field by field, so
 * neither struct padding nor the machine's byte order matters. The two functions must keep the
 * same field order and widths, or a header read and written again would change.
 */
#include "media/common/bitmap_info_header.h"

#include "media/common/little_endian.h"

BitmapInfoHeader LoadBitmapInfoHeader(const uint8_t* bytes) {
  BitmapInfoHeader h;
  h.biSize = LoadLe32(bytes);
  // Width and height are signed: a stored height of 0xFFFFFFF0 becomes -16, not a huge number.
  h.biWidth = static_cast<int32_t>(LoadLe32(bytes + 4));
  h.biHeight = static_cast<int32_t>(LoadLe32(bytes + 8));
  h.biPlanes = LoadLe16(bytes + 12);
  h.biBitCount = LoadLe16(bytes + 14);
  h.biCompression = LoadLe32(bytes + 16);
  h.biSizeImage = LoadLe32(bytes + 20);
  h.biXPelsPerMeter = static_cast<int32_t>(LoadLe32(bytes + 24));
  h.biYPelsPerMeter = static_cast<int32_t>(LoadLe32(bytes + 28));
  h.biClrUsed = LoadLe32(bytes + 32);
  h.biClrImportant = LoadLe32(bytes + 36);
  return h;
}

void AppendBitmapInfoHeader(std::vector<uint8_t>& out, const BitmapInfoHeader& h) {
  AppendLe32(out, h.biSize);
  AppendLe32(out, static_cast<uint32_t>(h.biWidth));
  AppendLe32(out, static_cast<uint32_t>(h.biHeight));
  AppendLe16(out, h.biPlanes);
  AppendLe16(out, h.biBitCount);
  AppendLe32(out, h.biCompression);
  AppendLe32(out, h.biSizeImage);
  AppendLe32(out, static_cast<uint32_t>(h.biXPelsPerMeter));
  AppendLe32(out, static_cast<uint32_t>(h.biYPelsPerMeter));
  AppendLe32(out, h.biClrUsed);
  AppendLe32(out, h.biClrImportant);
}
