// The vector twin of the 5-5-5 widening writes the plain routine's bytes,
// and nothing between the rows or past them.
#include <gtest/gtest.h>

#include <vector>

#include "media/image/widen_rows.h"
#include "tests/support/twin_cases.h"

namespace {

using twin_cases::Fill;

TEST(WideningTwins, WidenRgb555RowWritesThePlainBytes) {
  twin_cases::ForEveryCase(VectorWidening(), [](const WideningRoutines& fast, twin_cases::Size size, Fill fill,
                                                uint32_t seed) {
    const size_t inStride = size_t{2} * size.width;
    // A gap of sentinels after each row shows a write past its end.
    const size_t outStride = size_t{3} * size.width + twin_cases::kGuardBytes;
    const std::vector<uint8_t> in = twin_cases::Bytes(inStride * size.height, fill, seed);
    twin_cases::Guarded plain(outStride * size.height), vector(outStride * size.height);
    for (size_t row = 0; row < size.height; ++row) {
      PlainWidening().widenRgb555Row(in.data() + row * inStride, plain.data() + row * outStride, size.width);
      fast.widenRgb555Row(in.data() + row * inStride, vector.data() + row * outStride, size.width);
    }
    twin_cases::ExpectSame(plain, vector, twin_cases::Name(size, fill));
  });
}

}  // namespace
