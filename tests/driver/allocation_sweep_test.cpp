// Every global allocation of a whole compress-and-decompress run fails in
// turn: each time the run reports an error or succeeds, and nothing leaks.
#include "driver_fixture.h"

namespace {

// Measures how many global allocations one clean round trip makes, then repeats the trip with the
// first, the second and so on up to the last of them made to fail. After an error the helper skips
// the remaining coding steps but still closes the codec, so blocks alive afterwards are a leak and
// not an instance left open.
LRESULT CompressAndDecompress(vfw::DriverManager& manager) {
  vfw::Compressor* ic = vfw::ICOpen(manager, mmioFOURCC('v', 'i', 'd', 'c'), mmioFOURCC('z', 'y', 'u', 'v'), 0);
  if (ic == nullptr) return ICERR_MEMORY;
  RgbFrame frame(32, 8, 24);
  BITMAPINFOHEADER format{};
  LRESULT result = vfw::ICCompressGetFormat(ic, frame.Header(), &format);
  std::vector<uint8_t> bytes(static_cast<size_t>(vfw::ICCompressGetSize(ic, frame.Header(), &format)));
  if (result == ICERR_OK) result = vfw::ICCompressBegin(ic, frame.Header(), &format);
  DWORD ckid = 0, flags = 0;
  for (int i = 0; i < 2 && result == ICERR_OK; ++i)
    result = vfw::ICCompress(ic, 0, &format, bytes.data(), frame.Header(), frame.pixels.data(), &ckid,
                             &flags, i, 0, 0, nullptr, nullptr);
  BITMAPINFOHEADER rgb{};
  if (result == ICERR_OK) result = vfw::ICDecompressGetFormat(ic, &format, &rgb);
  // Still has four bytes when an earlier error left biSizeImage at zero.
  std::vector<uint8_t> bitmap(rgb.biSizeImage + 4);
  if (result == ICERR_OK) result = vfw::ICDecompressBegin(ic, &format, &rgb);
  for (int i = 0; i < 2 && result == ICERR_OK; ++i)
    result = vfw::ICDecompress(ic, 0, &format, bytes.data(), &rgb, bitmap.data());
  // Neither sequence is sent an End, so closing has to free their blocks.
  vfw::ICClose(ic);
  return result;
}

TEST_F(DriverTest, EveryAllocationFailureIsReportedWithoutALeak) {
  for (int variant = 0; variant < 3; ++variant) {
    UseVariant(variant);
    const uint64_t start = hosted::GlobalAllocationCount();
    ASSERT_EQ(CompressAndDecompress(manager_), ICERR_OK);
    const uint64_t allocations = hosted::GlobalAllocationCount() - start;
    ASSERT_GT(allocations, 1u);
    for (uint64_t n = 1; n <= allocations; ++n) {
      hosted::FailGlobalAllocationAt(n);
      const LRESULT result = CompressAndDecompress(manager_);
      // ICERR_BADFORMAT is also a report of lost memory: decompression answers it when its table
      // cannot be allocated.
      EXPECT_TRUE(result == ICERR_OK || result == ICERR_MEMORY || result == ICERR_BADFORMAT)
          << "variant " << variant << " failing allocation " << n << ": " << result;
      EXPECT_EQ(hosted::LiveGlobalBlocks(), 0u) << "variant " << variant << " failing allocation " << n;
      hosted::FailGlobalAllocationAt(0);
    }
  }
}

}  // namespace
