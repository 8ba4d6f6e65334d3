/*
 * Binds each zyuv frame layout to a row upload: the compressed one supplies the routine that forms
 * its words, while the truncated and packed ones share the group upload and differ only in group
 * size and word routine.
 */
#include "zyuv_uploads.h"

#include "compress/zyuv_formats.h"
#include "zyuv_upload_rows.h"

void UploadCompressedFrame(FarAddress window, const BITMAPINFOHEADER* format, const void* data,
                           const uint16_t* table, uint16_t width4) {
  UploadCompressedRows(window, format, data, table, width4, CompressedGroupWords);
}

void UploadTruncatedFrame(const void* data, FarAddress window, uint16_t width, uint16_t height,
                          uint16_t width4) {
  UploadGroupRows(data, window, width, height, width4, kTruncatedGroupBytes, TruncatedWords);
}

void UploadPackedFrame(const void* data, FarAddress window, uint16_t width, uint16_t height,
                       uint16_t width4) {
  UploadGroupRows(data, window, width, height, width4, kPackedGroupBytes, PackedWords);
}
