/*
 * Allocates, fills and frees the YUV to RGB table that decompression sequences share through
 * DriverGlobals.
 */
#include "driver/compression/decompress_table.h"

#include "codec/yuv_to_rgb_tables.h"
#include "driver/state/driver_globals.h"
#include "driver/state/locked_block.h"

void BuildYuvToRgbTable() {
  DriverGlobals& g = Globals();
  g.yuvToRgbTable = static_cast<uint16_t*>(AllocateLockedBlock(kYuvToRgbTableBytes));
  FillYuvToRgbTable(g.yuvToRgbTable);
}

void FreeYuvToRgbTable() {
  DriverGlobals& g = Globals();
  FreeLockedBlock(g.yuvToRgbTable);
  // Null is what makes EnsureSequenceResources build the table again.
  g.yuvToRgbTable = nullptr;
}
