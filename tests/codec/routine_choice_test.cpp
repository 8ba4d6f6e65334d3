// The routines frames run through follow the processor and the
// VAVIRAVE_PLAIN switch; CI runs the tests once with the switch set.
#include <gtest/gtest.h>

#include "codec/routine_choice.h"
#include "codec/vector_paths.h"

namespace {

TEST(RoutineChoice, TwinsUnlessForcedOrMissing) {
  const bool plain = PlainPathsForced() || !ProcessorHasAvx2();
  EXPECT_EQ(&Routines(), plain ? &PlainRoutines() : VectorRoutines());
  EXPECT_EQ(VectorRoutines() != nullptr, ProcessorHasAvx2());
}

}  // namespace
