// The vector twins of the encoders write the same frames as the plain
// routines, and leave the same bytes untouched, for every input.
#include <gtest/gtest.h>

#include <vector>

#include "compress/dib_pixels.h"
#include "compress/encoder_routines.h"
#include "compress/zyuv_formats.h"
#include "twin_cases.h"

namespace {

using twin_cases::Fill;
using twin_cases::ExpectSame;
using twin_cases::Guarded;

constexpr uint16_t kDepths[] = {8, 16, 24};

template <class Run>
void ForEveryCase(Run run) {
  twin_cases::ForEveryCase(VectorEncoders(), run);
}

TEST(EncoderTwins, EncodeTruncatedPackedWritesThePlainFrame) {
  ForEveryCase([](const EncoderRoutines& fast, twin_cases::Size size, Fill fill, uint32_t seed) {
    const std::vector<uint8_t> staged =
        twin_cases::Bytes(size_t{3} * size.width * size.height, fill, seed);
    // The proposed output width, and one as wide as the input.
    for (const uint16_t outputWidth : {static_cast<uint16_t>(size.width & ~3u), size.width}) {
      for (const FormatVariant variant : {Truncated, Packed}) {
        const size_t frameBytes = FrameBytesOccupied(variant, outputWidth, size.height);
        Guarded plain(frameBytes), vector(frameBytes);
        std::vector<uint8_t> plainStaging = staged, vectorStaging = staged;
        PlainEncoders().encodeTruncatedPacked(plainStaging.data(), plain.data(), size.width,
                                              size.height, outputWidth, variant);
        fast.encodeTruncatedPacked(vectorStaging.data(), vector.data(), size.width, size.height,
                                   outputWidth, variant);
        ExpectSame(plain, vector,
                   twin_cases::Name(size, fill) +
                       (variant == Truncated ? " Truncated" : " Packed") + " output width " +
                       std::to_string(outputWidth));
      }
    }
  });
}

TEST(EncoderTwins, StagingWritesThePlainTriples) {
  ForEveryCase([](const EncoderRoutines& fast, twin_cases::Size size, Fill fill, uint32_t seed) {
    for (const uint16_t bitCount : kDepths) {
      // Staging reads every pixel of every row, up to the last row's last.
      const unsigned bytesPerPixel = bitCount / 8u;
      const std::vector<uint8_t> pixels =
          twin_cases::Bytes(DibStride(size.width, bytesPerPixel) * (size.height - 1u) +
                                size_t{size.width} * bytesPerPixel,
                            fill, seed);
      const std::vector<uint8_t> colours =
          twin_cases::Bytes(256 * kColourTableEntryBytes, fill, seed + 1);
      const auto stage = [&](const EncoderRoutines& routines, uint8_t* staging) {
        if (bitCount == 8)
          routines.stageFrom8(pixels.data(), staging, size.width, size.height, colours.data());
        if (bitCount == 16) routines.stageFrom16(pixels.data(), staging, size.width, size.height);
        if (bitCount == 24) routines.stageFrom24(pixels.data(), staging, size.width, size.height);
      };
      Guarded plain(size_t{3} * size.width * size.height),
          vector(size_t{3} * size.width * size.height);
      stage(PlainEncoders(), plain.data());
      stage(fast, vector.data());
      ExpectSame(plain, vector,
                 twin_cases::Name(size, fill) + " " + std::to_string(bitCount) + "-bit");
    }
  });
}

TEST(EncoderTwins, EncodeCompressedWritesThePlainFrame) {
  ForEveryCase([](const EncoderRoutines& fast, twin_cases::Size size, Fill fill, uint32_t seed) {
    for (const uint16_t bitCount : kDepths) {
      // The pixels end at the last byte of the last group read: the top row's.
      const unsigned bytesPerPixel = bitCount / 8u;
      const size_t groupBytes =
          size_t{size.width / kPixelsPerGroup} * kPixelsPerGroup * bytesPerPixel;
      const std::vector<uint8_t> pixels = twin_cases::Bytes(
          DibStride(size.width, bytesPerPixel) * (size.height - 1u) + groupBytes, fill, seed);
      const std::vector<uint8_t> colours =
          twin_cases::Bytes(256 * kColourTableEntryBytes, fill, seed + 1);
      const size_t frameBytes = FrameBytesOccupied(Compressed, size.width, size.height);
      Guarded plain(frameBytes), vector(frameBytes);
      PlainEncoders().encodeCompressed(pixels.data(), bitCount, size.width, size.height,
                                       colours.data(), plain.data());
      fast.encodeCompressed(pixels.data(), bitCount, size.width, size.height, colours.data(),
                            vector.data());
      ExpectSame(plain, vector,
                 twin_cases::Name(size, fill) + " " + std::to_string(bitCount) + "-bit");
    }
  });
}

}  // namespace
