#include "media/image/widen_rows.h"

#include "codec/vector_paths.h"
#include "media/common/little_endian.h"
#include "media/image/rgb24.h"
#include "media/image/widen_rows_avx2.h"

namespace {

template <bool kBlueFirst>
void WidenRow(const uint8_t* in, uint8_t* out, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, out += 3) {
    const uint16_t p = LoadLe16(in + 2 * x);
    const uint8_t blue = Widen5(p & 0x1Fu);
    const uint8_t red = Widen5(p >> 10 & 0x1Fu);
    out[0] = kBlueFirst ? blue : red;
    out[1] = Widen5(p >> 5 & 0x1Fu);
    out[2] = kBlueFirst ? red : blue;
  }
}

}  // namespace

const WideningRoutines& PlainWidening() {
  static constexpr WideningRoutines plain{WidenRow<true>, WidenRow<false>};
  return plain;
}

const WideningRoutines* VectorWidening() {
#ifdef VAVIRAVE_AVX2_TWINS
  static constexpr WideningRoutines avx2{WidenRgb555RowAvx2, WidenRgb555RowRedFirstAvx2};
  if (ProcessorHasAvx2()) return &avx2;
#endif
  return nullptr;
}

const WideningRoutines& Widening() {
  static const WideningRoutines& chosen = ChooseRoutines(PlainWidening(), VectorWidening());
  return chosen;
}
