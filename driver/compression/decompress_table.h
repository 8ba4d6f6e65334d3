// The YUV to RGB555 table of the decompression sequences, made on demand.
#pragma once

// Leaves yuvToRgbTable null when the block cannot be had.
void BuildYuvToRgbTable();
void FreeYuvToRgbTable();
