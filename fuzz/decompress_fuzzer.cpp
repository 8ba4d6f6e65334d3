// The decoders through DRIVERPROC: any input header and frame bytes, run as
// a correct caller runs them — the output header and bitmap the size the
// driver proposed, the frame as long as its header says.
#include <cstring>

#include "codec/zyuv_formats.h"
#include "fuzz/frame_caller.h"
#include "fuzz/fuzzed_codec.h"

namespace {

constexpr FormatCalls kDecompressFormats = {vfw::ICDecompressQuery, vfw::ICDecompressGetFormat,
                                            vfw::ICDecompressGetFormatSize};

// What a caller hands over for a frame: biSizeImage bytes, or with none
// stated, as many as the format occupies.
uint64_t CallerFrameBytes(const BITMAPINFOHEADER& input, size_t payload) {
  if (input.biSizeImage != 0) return input.biSizeImage;
  FormatVariant variant;
  if (!VariantOfBitCount(input.biBitCount, variant)) return payload;
  return FrameBytesOccupied(variant, static_cast<uint16_t>(input.biWidth & 0xFFFF),
                            static_cast<uint16_t>(input.biHeight & 0xFFFF));
}

void Run(const FrameCase& c) {
  std::optional<HeaderBlock> inputBlock = CaseInputHeader(c);
  if (!inputBlock) return;
  HeaderBlock& input = *inputBlock;

  FuzzedCodec codec;
  vfw::Compressor* ic = codec.get();
  std::optional<HeaderBlock> outputBlock = CallerOutputFormat(ic, input.Header(), kDecompressFormats);
  if (!outputBlock) return;
  HeaderBlock& output = *outputBlock;
  const BITMAPINFOHEADER& proposed = *output.Header();
  const uint64_t pictureBytes = proposed.biSizeImage != 0
                                    ? proposed.biSizeImage
                                    : DibBytes(proposed.biWidth, proposed.biHeight, proposed.biBitCount);
  const uint64_t frameBytes = CallerFrameBytes(*input.Header(), c.payload.size());
  if (pictureBytes > kLargestPicture || frameBytes > kLargestPicture) return;

  std::vector<uint8_t> picture(static_cast<size_t>(pictureBytes), kSentinel);
  std::vector<uint8_t> frame(static_cast<size_t>(frameBytes));
  FillRepeating(frame, c.payload);
  if (c.flags & kQueryBothFormats) vfw::ICDecompressQuery(ic, input.Header(), output.Header());
  if (c.flags & kBeginExplicitly) vfw::ICDecompressBegin(ic, input.Header(), output.Header());
  for (uint8_t i = 0; i < c.frames; ++i) {
    const DWORD flags = i == 0 && (c.flags & kHurryFirstFrame) ? ICDECOMPRESS_HURRYUP : 0;
    vfw::ICDecompress(ic, flags, input.Header(), frame.data(), output.Header(), picture.data());
  }
  if (c.flags & kEndExplicitly) vfw::ICDecompressEnd(ic);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunFrameCase(data, size, Run);
  return 0;
}
