// The compressor through DRIVERPROC: any input header, colour table and
// pixels under each compression setting, run as a correct caller runs them —
// the output header and frame buffer the sizes the driver asked for.
#include "frame_case.h"
#include "fuzzed_codec.h"

namespace {

constexpr uint8_t kSentinel = 0x88;

void Run(const FrameCase& c) {
  const size_t inputBytes = CallerHeaderBytes(c.header);
  if (inputBytes == 0) return;
  HeaderBlock input(inputBytes);
  FillRepeating(input.bytes, c.payload);  // the colour table
  StoreHeader(c.header, *input.Header());

  UseCompressionSetting(c.setting);
  FuzzedCodec codec;
  vfw::Compressor* ic = codec.get();
  if (vfw::ICCompressQuery(ic, input.Header(), nullptr) != ICERR_OK) {
    if (vfw::ICCompressGetFormat(ic, input.Header(), nullptr) >= 0)
      Violation("GetFormat answered for an input the query refused");
    return;
  }
  const LRESULT formatBytes = vfw::ICCompressGetFormatSize(ic, input.Header());
  if (formatBytes <= 0 || static_cast<size_t>(formatBytes) > kLargestHeaderBlock) return;
  HeaderBlock output(static_cast<size_t>(formatBytes));  // exactly what the driver asked for
  if (vfw::ICCompressGetFormat(ic, input.Header(), output.Header()) != ICERR_OK) return;
  const LRESULT largest = vfw::ICCompressGetSize(ic, input.Header(), output.Header());
  const uint64_t pixelBytes = input.Header()->biSizeImage != 0
                                  ? input.Header()->biSizeImage
                                  : DibBytes(c.header.width, c.header.height, c.header.bitCount);
  if (largest <= 0 || static_cast<uint64_t>(largest) > kLargestPicture || pixelBytes > kLargestPicture)
    return;

  std::vector<uint8_t> pixels(static_cast<size_t>(pixelBytes));
  FillRepeating(pixels, c.payload);
  std::vector<uint8_t> frame(static_cast<size_t>(largest), kSentinel);
  if (c.flags & kQueryBothFormats) vfw::ICCompressQuery(ic, input.Header(), output.Header());
  if (c.flags & kBeginExplicitly) vfw::ICCompressBegin(ic, input.Header(), output.Header());
  for (uint8_t i = 0; i < c.frames; ++i) {
    DWORD ckid = 0;
    DWORD frameFlags = 0;
    const LRESULT result = vfw::ICCompress(ic, 0, output.Header(), frame.data(), input.Header(),
                                           pixels.data(), &ckid, &frameFlags, i, 0, 0, nullptr, nullptr);
    if (result == ICERR_OK && output.Header()->biSizeImage > frame.size())
      Violation("the frame's stated size is more than the size the driver asked for");
  }
  if (c.flags & kEndExplicitly) vfw::ICCompressEnd(ic);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = (PrepareFuzzedSystem(), true);
  (void)prepared;
  FuzzReader in({data, size});
  Run(ReadFrameCase(in));
  return 0;
}
