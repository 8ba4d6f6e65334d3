/*
 * Binds the shared RGB row loop to four pixel depths, pairing each depth's bytes per pixel with
 * its plain conversion. The 8 and 16-bit uploads hand on a table, without which the loop writes
 * nothing; the 24 and 32-bit ones pass null, which the loop accepts for them.
 */
#include "rgb_uploads.h"

#include "rgb_upload_rows.h"

void UploadRgb8(FarAddress window, const BITMAPINFOHEADER* format, const void* data, const uint16_t* table,
                WORD port, uint16_t width4) {
  UploadRgbRows(window, format, data, table, port, width4, 1, Rgb8Words);
}

void UploadRgb16(FarAddress window, const BITMAPINFOHEADER* format, const void* data, const uint16_t* table,
                 WORD port, uint16_t width4) {
  UploadRgbRows(window, format, data, table, port, width4, 2, Rgb16Words);
}

void UploadRgb24(FarAddress window, const BITMAPINFOHEADER* format, const void* data, WORD port,
                 uint16_t width4) {
  UploadRgbRows(window, format, data, nullptr, port, width4, 3, Rgb24Words);
}

void UploadRgb32(FarAddress window, const BITMAPINFOHEADER* format, const void* data, WORD port,
                 uint16_t width4) {
  UploadRgbRows(window, format, data, nullptr, port, width4, 4, Rgb32Words);
}
