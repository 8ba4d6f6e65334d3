// The frame uploads as a table, so that Draw reaches the plain routines or
// their vector twins through one pointer per routine.
#pragma once

#include "rgb_uploads.h"
#include "zyuv_uploads.h"

struct UploadRoutines {
  decltype(&UploadCompressedFrame) uploadCompressedFrame;
  decltype(&UploadTruncatedFrame) uploadTruncatedFrame;
  decltype(&UploadPackedFrame) uploadPackedFrame;
  decltype(&UploadRgb8) uploadRgb8;
  decltype(&UploadRgb16) uploadRgb16;
  decltype(&UploadRgb24) uploadRgb24;
  decltype(&UploadRgb32) uploadRgb32;
};

// The routines of rgb_uploads.h and zyuv_uploads.h.
const UploadRoutines& PlainUploads();
// Their vector twins, or null when this build or processor has none. They
// send the same words to the same offsets with the same register writes and
// interrupt masking; only the conversion to board words differs.
const UploadRoutines* VectorUploads();
// What frames are uploaded with: the twins unless there are none or the
// plain routines are forced (PlainPathsForced). Chosen at the first call.
const UploadRoutines& Uploads();
