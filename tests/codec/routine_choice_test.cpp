// The routines frames run through follow the processor and the
// VAVIRAVE_PLAIN switch; CI runs the tests once with the switch set.
#include <gtest/gtest.h>

#include "codec/routine_choice.h"
#include "codec/vector_paths.h"

namespace {

// WebAssembly twins run wherever their module loads; AVX2 ones where the processor has it.
bool TwinsRunHere() {
#ifdef VAVIRAVE_WASM_TWINS
  return true;
#else
  return ProcessorHasAvx2();
#endif
}

TEST(RoutineChoice, TwinsUnlessForcedOrMissing) {
  const bool plain = PlainPathsForced() || !TwinsRunHere();
  EXPECT_EQ(&Routines(), plain ? &PlainRoutines() : VectorRoutines());
  EXPECT_EQ(VectorRoutines() != nullptr, TwinsRunHere());
}

}  // namespace
