/*
 * Turns numeric codes into display text: four compression values get their names, other codes
 * their four characters, and a zero handler an empty string.
 */
#include "media/avi/format_names.h"

#include "media/avi/avi_reader.h"
#include "media/common/bitmap_info_header.h"
#include "media/image/dib_layout.h"

std::string CompressionText(uint32_t compression) {
  switch (compression) {
    case kBiRgb: return "BI_RGB";
    case kBiRle8: return "BI_RLE8";
    case kBiRle4: return "BI_RLE4";
    case kBiBitfields: return "BI_BITFIELDS";
    default: return QuotedFourCC(compression);
  }
}

std::string HandlerText(uint32_t handler) { return handler == 0 ? "" : FourCCText(handler); }
