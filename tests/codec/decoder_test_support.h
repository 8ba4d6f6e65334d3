// What the decoder tests share: the standard YUV to RGB555 table, built once,
// and the variants' names for failure messages.
#pragma once

#include <cstdint>
#include <vector>

#include "codec/yuv_to_rgb_tables.h"
#include "codec/zyuv_formats.h"

inline const uint16_t* StandardYuvToRgbTable() {
  static const std::vector<uint16_t> table = [] {
    std::vector<uint16_t> filled(kYuvToRgbEntries);
    FillYuvToRgbTable(filled.data());
    return filled;
  }();
  return table.data();
}

inline const char* VariantName(FormatVariant variant) {
  switch (variant) {
    case FormatVariant::Truncated: return "Truncated";
    case FormatVariant::Packed: return "Packed";
    case FormatVariant::Compressed: return "Compressed";
  }
  return "?";
}
