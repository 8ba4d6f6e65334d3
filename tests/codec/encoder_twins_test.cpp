// The vector twins of the encoders write the same frames as the plain
// routines, and leave the same bytes untouched, for every input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/compressed_encoder.h"
#include "codec/compressed_quantise_avx2.h"
#include "codec/dib_pixels.h"
#include "codec/routine_choice.h"
#include "codec/zyuv_formats.h"
#include "tests/support/twin_cases.h"

namespace {

using enum FormatVariant;

using twin_cases::ExpectSame;
using twin_cases::Fill;
using twin_cases::Guarded;

constexpr uint16_t kDepths[] = {8, 16, 24};

template <class Run>
void ForEveryCase(Run run) {
  twin_cases::ForEveryCase(VectorRoutines(), run);
}

// The encoder reads staged triples (8 and 16-bit input) and 24-bit rows in
// place, with their padding; each ends at the last row's last pixel.
TEST(EncoderTwins, EncodeTruncatedPackedWritesThePlainFrame) {
  ForEveryCase([](const CodecRoutines& fast, twin_cases::Size size, Fill fill, uint32_t seed) {
    const struct {
      const char* name;
      size_t rowStride;
    } layouts[] = {{"staged", size_t{3} * size.width}, {"24-bit rows", DibStride(size.width, 3)}};
    for (const auto& layout : layouts) {
      const std::vector<uint8_t> rows =
          twin_cases::Bytes(layout.rowStride * (size.height - 1u) + size_t{3} * size.width, fill, seed);
      // The proposed output width, and one as wide as the input.
      for (const uint16_t outputWidth : {static_cast<uint16_t>(size.width & ~3u), size.width}) {
        for (const FormatVariant variant : {Truncated, Packed}) {
          const size_t frameBytes = FrameBytesOccupied(variant, outputWidth, size.height);
          Guarded plain(frameBytes), vector(frameBytes);
          PlainRoutines().encodeTruncatedPacked(rows.data(), layout.rowStride, plain.data(), size.width, size.height,
                                                outputWidth, variant);
          fast.encodeTruncatedPacked(rows.data(), layout.rowStride, vector.data(), size.width, size.height, outputWidth,
                                     variant);
          ExpectSame(plain, vector,
                     twin_cases::Name(size, fill) + " " + layout.name +
                         (variant == Truncated ? " Truncated" : " Packed") + " output width " +
                         std::to_string(outputWidth));
        }
      }
    }
  });
}

// 24-bit input is not staged: its rows go to the encoder as they are.
TEST(EncoderTwins, StagingWritesThePlainTriples) {
  ForEveryCase([](const CodecRoutines& fast, twin_cases::Size size, Fill fill, uint32_t seed) {
    for (const uint16_t bitCount : {uint16_t{8}, uint16_t{16}}) {
      // Staging reads every pixel of every row, up to the last row's last.
      const unsigned bytesPerPixel = bitCount / 8u;
      const std::vector<uint8_t> pixels = twin_cases::Bytes(
          DibStride(size.width, bytesPerPixel) * (size.height - 1u) + size_t{size.width} * bytesPerPixel, fill, seed);
      const std::vector<uint8_t> colours = twin_cases::Bytes(256 * kColourTableEntryBytes, fill, seed + 1);
      const auto stage = [&](const CodecRoutines& routines, uint8_t* staging) {
        if (bitCount == 8)
          routines.stageFrom8(pixels.data(), staging, size.width, size.height, colours.data());
        else
          routines.stageFrom16(pixels.data(), staging, size.width, size.height);
      };
      Guarded plain(size_t{3} * size.width * size.height), vector(size_t{3} * size.width * size.height);
      stage(PlainRoutines(), plain.data());
      stage(fast, vector.data());
      ExpectSame(plain, vector, twin_cases::Name(size, fill) + " " + std::to_string(bitCount) + "-bit");
    }
  });
}

TEST(EncoderTwins, EncodeCompressedWritesThePlainFrame) {
  ForEveryCase([](const CodecRoutines& fast, twin_cases::Size size, Fill fill, uint32_t seed) {
    for (const uint16_t bitCount : kDepths) {
      // The pixels end at the last byte of the last group read: the top row's.
      const unsigned bytesPerPixel = bitCount / 8u;
      const size_t groupBytes = size_t{size.width / kPixelsPerGroup} * kPixelsPerGroup * bytesPerPixel;
      const std::vector<uint8_t> pixels =
          twin_cases::Bytes(DibStride(size.width, bytesPerPixel) * (size.height - 1u) + groupBytes, fill, seed);
      const std::vector<uint8_t> colours = twin_cases::Bytes(256 * kColourTableEntryBytes, fill, seed + 1);
      const size_t frameBytes = FrameBytesOccupied(Compressed, size.width, size.height);
      Guarded plain(frameBytes), vector(frameBytes);
      PlainRoutines().encodeCompressed(pixels.data(), bitCount, size.width, size.height, colours.data(), plain.data());
      fast.encodeCompressed(pixels.data(), bitCount, size.width, size.height, colours.data(), vector.data());
      ExpectSame(plain, vector, twin_cases::Name(size, fill) + " " + std::to_string(bitCount) + "-bit");
    }
  });
}

#ifdef VAVIRAVE_AVX2_TWINS
// Every target against every predictor, thirty-two targets to a vector.
VAVIRAVE_AVX2 void QuantiseEveryPair(uint8_t (&codes)[256][256], uint8_t (&predictors)[256][256]) {
  const compressed_avx2::QuantiserVectors q = compressed_avx2::MakeQuantiserVectors();
  for (unsigned p = 0; p < 256; ++p) {
    for (unsigned t = 0; t < 256; t += 32) {
      alignas(32) uint8_t targets[32];
      for (unsigned i = 0; i < 32; ++i) targets[i] = static_cast<uint8_t>(t + i);
      __m256i predictor = _mm256_set1_epi8(static_cast<char>(p));
      const __m256i code =
          compressed_avx2::Quantise(q, _mm256_load_si256(reinterpret_cast<const __m256i*>(targets)), predictor);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(codes[p] + t), code);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(predictors[p] + t), predictor);
    }
  }
}

// The steps that wrap past 0 or 255 are few; a frame of random samples may
// miss some, so the vector step is checked on every pair.
TEST(EncoderTwins, VectorQuantiseTakesThePlainStepForEveryPair) {
  if (VectorRoutines() == nullptr) GTEST_SKIP() << "no vector twins on this processor";
  static uint8_t codes[256][256], predictors[256][256];
  QuantiseEveryPair(codes, predictors);
  for (unsigned p = 0; p < 256; ++p) {
    for (unsigned t = 0; t < 256; ++t) {
      const QuantisedStep plain = QuantiseStep(static_cast<uint8_t>(t), static_cast<uint8_t>(p));
      ASSERT_TRUE(codes[p][t] == plain.code && predictors[p][t] == plain.predictor)
          << "predictor " << p << ", target " << t << ": code " << int{codes[p][t]} << " predictor "
          << int{predictors[p][t]} << ", plain " << int{plain.code} << " " << int{plain.predictor};
    }
  }
}
#endif

}  // namespace
