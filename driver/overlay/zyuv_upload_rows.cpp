/*
 * Sends zyuv frames row by row: a converter turns up to 128 groups of four pixels into words on
 * the stack, a bulk store sends them, and zero words fill the row up to width4. The Compressed
 * path reads new start samples at each row, so no row depends on the one before; the other path
 * needs no such samples.
 */
#include "driver/overlay/zyuv_upload_rows.h"

#include <algorithm>
#include <cstddef>

#include "codec/zyuv_formats.h"
#include "driver/overlay/upload_stream.h"
#include "driver/state/low_word.h"

namespace {

constexpr size_t kRunGroups = kRunWords / kPixelsPerGroup;
static_assert(kRunWords <= 0xFFFF, "a run's pixels fit the unpackers' widths");

size_t RowPadding(size_t groups, uint16_t width4) {
  // A width of 322 makes 80 groups, or 320 words; with a width4 of 324 the padding is 4. A row
  // longer than width4 gets none, where a plain subtraction would wrap.
  const size_t sent = groups * kPixelsPerGroup;
  return width4 > sent ? width4 - sent : 0;
}

}  // namespace

void UploadCompressedRows(FarAddress window, const BITMAPINFOHEADER* format, const void* data, const uint16_t* table,
                          uint16_t width4, CompressedWords convert) {
  if (format == nullptr || data == nullptr || window.selector == 0 || table == nullptr) return;
  const uint16_t width = Low16(format->biWidth);
  const uint16_t height = Low16(format->biHeight);
  const size_t groups = width / kPixelsPerGroup;
  const size_t padding = RowPadding(groups, width4);
  const auto* frame = static_cast<const uint8_t*>(data);
  const CompressedDeltas deltas = DeltasOfFrame(frame);
  const uint8_t* rows = frame + kCompressedHeaderBytes;
  const size_t rowBytes = kCompressedGroupBytes * groups;
  uint16_t words[kRunWords];
  for (size_t row = 0; row < height; ++row) {
    const uint8_t* in = rows + row * rowBytes;
    CompressedSamples samples{};
    // A frame narrower than one group has no samples to read; its rows are zero fill alone.
    if (groups != 0) samples = RowStartSamples(in);
    for (size_t done = 0; done < groups;) {
      const size_t run = std::min(kRunGroups, groups - done);
      // The last argument marks the run that begins with the row's first group, the one the start
      // samples were read from.
      convert(words, in + kCompressedGroupBytes * done, run, table, deltas, samples, done == 0);
      StoreFarWords(window, words, run * kPixelsPerGroup);
      done += run;
    }
    SendZeroWords(window, padding);
  }
}

void UploadGroupRows(const void* data, FarAddress window, uint16_t width, uint16_t height, uint16_t width4,
                     unsigned groupBytes, GroupWords convert) {
  if (data == nullptr || window.selector == 0) return;
  const size_t groups = width / kPixelsPerGroup;
  const size_t padding = RowPadding(groups, width4);
  const auto* in = static_cast<const uint8_t*>(data);
  uint16_t words[kRunWords];
  for (size_t row = 0; row < height; ++row) {
    for (size_t done = 0; done < groups;) {
      const size_t run = std::min(kRunGroups, groups - done);
      // `in` is not reset at a new row: stored rows follow each other directly, without the
      // alignment bytes of a DIB.
      convert(words, in, run);
      StoreFarWordGroups(window, words, run * kPixelsPerGroup);
      in += run * groupBytes;
      done += run;
    }
    SendZeroWords(window, padding);
  }
}
