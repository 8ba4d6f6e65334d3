/*
 * Copies a bitmap header field by field between the tool's own BitmapInfoHeader and the driver's
 * BITMAPINFOHEADER, one function for each direction.
 */
#include "cli/driver_header.h"

BITMAPINFOHEADER ToDriver(const BitmapInfoHeader& h) {
  // The values are matched by position, so they must stay in the order in which BITMAPINFOHEADER
  // declares its members.
  return {h.biSize,      h.biWidth,         h.biHeight,        h.biPlanes,  h.biBitCount,    h.biCompression,
          h.biSizeImage, h.biXPelsPerMeter, h.biYPelsPerMeter, h.biClrUsed, h.biClrImportant};
}

BitmapInfoHeader FromDriver(const BITMAPINFOHEADER& h) {
  BitmapInfoHeader out;
  out.biSize = h.biSize;
  out.biWidth = h.biWidth;
  out.biHeight = h.biHeight;
  out.biPlanes = h.biPlanes;
  out.biBitCount = h.biBitCount;
  out.biCompression = h.biCompression;
  out.biSizeImage = h.biSizeImage;
  out.biXPelsPerMeter = h.biXPelsPerMeter;
  out.biYPelsPerMeter = h.biYPelsPerMeter;
  out.biClrUsed = h.biClrUsed;
  out.biClrImportant = h.biClrImportant;
  return out;
}
