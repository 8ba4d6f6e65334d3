/*
 * Holds the frame uploads as two tables, plain and AVX2, and settles on one of them for the rest
 * of the run. The AVX2 wrappers hand a vector conversion to shared row loops, so row order and
 * register writes stay in one place. Without VAVIRAVE_AVX2_TWINS the wrappers and their table are
 * not built, and VectorUploads gives null.
 */
#include "upload_routines.h"

#include "common/vector_paths.h"
#include "compress/zyuv_formats.h"
#include "rgb_upload_rows.h"
#include "rgb_upload_words_avx2.h"
#include "zyuv_upload_rows.h"
#include "zyuv_upload_words_avx2.h"

namespace {

#ifdef VAVIRAVE_AVX2_TWINS
// The plain frame loops with the vector conversions. The 8 and 16-bit
// uploads have none: a table read per pixel is all their work, and plain
// loads do it as fast as gathers (measured).
void UploadCompressedFrameAvx2(FarAddress window, const BITMAPINFOHEADER* format, const void* data,
                               const uint16_t* table, uint16_t width4) {
  UploadCompressedRows(window, format, data, table, width4, CompressedGroupWordsAvx2);
}
void UploadTruncatedFrameAvx2(const void* data, FarAddress window, uint16_t width, uint16_t height,
                              uint16_t width4) {
  // Group size and conversion are passed separately and must belong together, since the loop steps
  // through the data by the one and converts with the other.
  UploadGroupRows(data, window, width, height, width4, kTruncatedGroupBytes, TruncatedWordsAvx2);
}
void UploadPackedFrameAvx2(const void* data, FarAddress window, uint16_t width, uint16_t height,
                           uint16_t width4) {
  UploadGroupRows(data, window, width, height, width4, kPackedGroupBytes, PackedWordsAvx2);
}
void UploadRgb24Avx2(FarAddress window, const BITMAPINFOHEADER* format, const void* data, WORD port,
                     uint16_t width4) {
  UploadRgbRows(window, format, data, nullptr, port, width4, 3, Rgb24WordsAvx2);
}
void UploadRgb32Avx2(FarAddress window, const BITMAPINFOHEADER* format, const void* data, WORD port,
                     uint16_t width4) {
  UploadRgbRows(window, format, data, nullptr, port, width4, 4, Rgb32WordsAvx2);
}
#endif

}  // namespace

const UploadRoutines& PlainUploads() {
  // The entries are matched to the members by position. Uploads with the same signature, such as
  // the 24 and 32-bit ones, could be swapped without a compile error.
  static constexpr UploadRoutines plain{UploadCompressedFrame, UploadTruncatedFrame, UploadPackedFrame, UploadRgb8,
                                        UploadRgb16,           UploadRgb24,          UploadRgb32};
  return plain;
}

const UploadRoutines* VectorUploads() {
#ifdef VAVIRAVE_AVX2_TWINS
  static constexpr UploadRoutines avx2{UploadCompressedFrameAvx2, UploadTruncatedFrameAvx2, UploadPackedFrameAvx2,
                                       UploadRgb8,                UploadRgb16,              UploadRgb24Avx2,
                                       UploadRgb32Avx2};
  // The processor is asked before the table is handed out, because AVX2 instructions fault on one
  // that lacks them.
  if (ProcessorHasAvx2()) return &avx2;
#endif
  return nullptr;
}

const UploadRoutines& Uploads() {
  // The static is initialised once, at the first call, so forcing the plain paths later has no
  // effect. The forced case is tested first and skips the question to the processor.
  static const UploadRoutines& chosen =
      PlainPathsForced() || VectorUploads() == nullptr ? PlainUploads() : *VectorUploads();
  return chosen;
}
