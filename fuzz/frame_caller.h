// What the compressor and decompressor fuzzers do alike as a correct caller:
// hand over the case's input header, learn the output format the way the
// driver asks to be asked, and run one case per fuzz input.
#pragma once

#include <optional>

#include "fuzz/frame_case.h"
#include "fuzz/fuzzed_system.h"
#include "vfw/icm.h"

// Fills the output buffers, so that bytes the driver was not to write can be told.
constexpr uint8_t kSentinel = 0x88;

// The input header block: the header, then its colour table from the
// payload; none when no caller would hold it.
inline std::optional<HeaderBlock> CaseInputHeader(const FrameCase& c) {
  const size_t bytes = CallerHeaderBytes(c.header);
  if (bytes == 0) return std::nullopt;
  HeaderBlock input(bytes);
  FillRepeating(input.bytes, c.payload);
  StoreHeader(c.header, *input.Header());
  return input;
}

// The format calls of one direction, compression or decompression.
struct FormatCalls {
  LRESULT (*query)(vfw::Compressor*, const BITMAPINFOHEADER*, const BITMAPINFOHEADER*);
  LRESULT (*getFormat)(vfw::Compressor*, const BITMAPINFOHEADER*, BITMAPINFOHEADER*);
  LRESULT (*getFormatSize)(vfw::Compressor*, const BITMAPINFOHEADER*);
};

// The output format in a block exactly as long as the driver asked for;
// none when the driver refuses the input or asks for what no caller holds.
// A refused input must be refused by GetFormat too.
inline std::optional<HeaderBlock> CallerOutputFormat(vfw::Compressor* ic, const BITMAPINFOHEADER* input,
                                                     const FormatCalls& calls) {
  if (calls.query(ic, input, nullptr) != ICERR_OK) {
    if (calls.getFormat(ic, input, nullptr) >= 0) Violation("GetFormat answered for an input the query refused");
    return std::nullopt;
  }
  const LRESULT formatBytes = calls.getFormatSize(ic, input);
  if (formatBytes <= 0 || static_cast<size_t>(formatBytes) > kLargestHeaderBlock) return std::nullopt;
  HeaderBlock output(static_cast<size_t>(formatBytes));
  if (calls.getFormat(ic, input, output.Header()) != ICERR_OK) return std::nullopt;
  return output;
}

// The body of LLVMFuzzerTestOneInput: the system prepared once per
// process, then `run` on the case the input describes.
inline void RunFrameCase(const uint8_t* data, size_t size, void (*run)(const FrameCase&)) {
  static const bool prepared = (PrepareFuzzedSystem(), true);
  (void)prepared;
  FuzzReader in({data, size});
  run(ReadFrameCase(in));
}
