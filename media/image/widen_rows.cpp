/*
 * Offers the plain and the AVX2 row routines as two constant tables and keeps the choice
 * ChooseRoutines makes between them in a static reference, so later calls skip the choosing.
 */
#include "media/image/widen_rows.h"

#include "codec/vector_paths.h"
#include "media/image/rgb555_widening.h"
#include "media/image/widen_rows_avx2.h"

const WideningRoutines& PlainWidening() {
  static constexpr WideningRoutines plain{WidenRgb555Row<true>, WidenRgb555Row<false>};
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
