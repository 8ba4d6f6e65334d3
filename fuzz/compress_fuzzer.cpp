// The compressor through DRIVERPROC: any input header, colour table and
// pixels under each compression setting, run as a correct caller runs them —
// the output header and frame buffer the sizes the driver asked for.
#include "fuzz/frame_caller.h"
#include "fuzz/fuzzed_codec.h"

namespace {

constexpr FormatCalls kCompressFormats = {vfw::ICCompressQuery, vfw::ICCompressGetFormat, vfw::ICCompressGetFormatSize};

// Plays one fuzzed case as a run of compression calls. The joint query, the begin and the end are
// each sent just when their flag is set, so frames are also compressed without an explicit begin.
// A case is dropped, not reported, when it gives no input header, no output format can be had, or
// a size is out of bounds.
void Run(const FrameCase& c) {
  std::optional<HeaderBlock> inputBlock = CaseInputHeader(c);
  if (!inputBlock) return;
  HeaderBlock& input = *inputBlock;

  UseCompressionSetting(c.setting);
  FuzzedCodec codec;
  vfw::Compressor* ic = codec.get();
  std::optional<HeaderBlock> outputBlock = CallerOutputFormat(ic, input.Header(), kCompressFormats);
  if (!outputBlock) return;
  HeaderBlock& output = *outputBlock;
  const LRESULT largest = vfw::ICCompressGetSize(ic, input.Header(), output.Header());
  // A stated biSizeImage decides the size of the pixel buffer, even where it disagrees with the
  // dimensions; 0 has it worked out from them.
  const uint64_t pixelBytes = input.Header()->biSizeImage != 0
                                  ? input.Header()->biSizeImage
                                  : DibBytes(c.header.width, c.header.height, c.header.bitCount);
  // The sign is tested first, since a negative result would become a huge size in the cast. The
  // upper bound keeps both buffers to a size that can be allocated.
  if (largest <= 0 || static_cast<uint64_t>(largest) > kLargestPicture || pixelBytes > kLargestPicture) return;

  std::vector<uint8_t> pixels(static_cast<size_t>(pixelBytes));
  FillRepeating(pixels, c.payload);
  std::vector<uint8_t> frame(static_cast<size_t>(largest), kSentinel);
  if (c.flags & kQueryBothFormats) vfw::ICCompressQuery(ic, input.Header(), output.Header());
  if (c.flags & kBeginExplicitly) vfw::ICCompressBegin(ic, input.Header(), output.Header());
  for (uint8_t i = 0; i < c.frames; ++i) {
    DWORD ckid = 0;
    DWORD frameFlags = 0;
    const LRESULT result = vfw::ICCompress(ic, 0, output.Header(), frame.data(), input.Header(), pixels.data(), &ckid,
                                           &frameFlags, i, 0, 0, nullptr, nullptr);
    // A refused frame is an acceptable outcome; a success that states more bytes than the buffer
    // holds is not.
    if (result == ICERR_OK && output.Header()->biSizeImage > frame.size())
      Violation("the frame's stated size is more than the size the driver asked for");
  }
  if (c.flags & kEndExplicitly) vfw::ICCompressEnd(ic);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunFrameCase(data, size, Run);
  return 0;
}
