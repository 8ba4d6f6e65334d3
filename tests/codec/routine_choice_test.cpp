// The message layer's routines follow the processor and the VAVIRAVE_PLAIN
// switch; CI runs the tests once with the switch set.
#include <gtest/gtest.h>

#include "common/vector_paths.h"
#include "compress/encoder_routines.h"
#include "decompress/decoder_routines.h"

namespace {

TEST(RoutineChoice, TwinsUnlessForcedOrMissing) {
  const bool plain = PlainPathsForced() || !ProcessorHasAvx2();
  EXPECT_EQ(&Decoders(), plain ? &PlainDecoders() : VectorDecoders());
  EXPECT_EQ(&Encoders(), plain ? &PlainEncoders() : VectorEncoders());
  EXPECT_EQ(VectorDecoders() != nullptr, ProcessorHasAvx2());
}

}  // namespace
