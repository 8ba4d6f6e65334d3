// Decoding 1080p frames of each variant through the driver (ICDecompress,
// by the session layer), as the page decodes them: the same program built
// natively with the plain routines and as WebAssembly, so that the runner
// can time both side by side.
//   decode_bench VARIANT FRAMES SAMPLES  ->  one line: milliseconds a frame, per sample
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec/whole_frame.h"
#include "media/image/bitmap.h"
#include "session/frame_codec.h"
#include "session/variant_names.h"

namespace {

constexpr uint16_t kWidth = 1920;
constexpr uint16_t kHeight = 1080;

// A picture with edges, gradients and noise, so that every code of the
// Compressed variant occurs.
Bitmap TestPicture() {
  Bitmap picture = MakeBitmap(kWidth, kHeight, 24);
  uint32_t seed = 12345;
  const uint64_t rowBytes = DibRowBytes(kWidth, 24);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      uint8_t* p = picture.pixels.data() + y * rowBytes + x * 3;
      p[0] = static_cast<uint8_t>((x / 7 + (seed >> 29)) & 0xFF);
      p[1] = static_cast<uint8_t>(((x ^ y) / 3) & 0xFF);
      p[2] = static_cast<uint8_t>((y / 4 + (x / 240) * 32) & 0xFF);
    }
  }
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: decode_bench truncated|packed|compressed FRAMES SAMPLES\n");
    return 2;
  }
  const std::optional<FormatVariant> variant = VariantFromName(argv[1]);
  const int frames = std::atoi(argv[2]);
  const int samples = std::atoi(argv[3]);
  if (!variant || frames < 1 || samples < 1) return 2;

  const Bitmap picture = TestPicture();
  std::vector<uint8_t> staging(static_cast<size_t>(StagingBytes(kWidth, kHeight)));
  std::vector<uint8_t> frame(static_cast<size_t>(FrameBytesOccupied(*variant, kWidth, kHeight)));
  EncodeFrame(*variant, {picture.pixels.data(), 24, kWidth, kHeight, nullptr}, kWidth, staging.data(), frame.data());

  CodecSession session;
  const BitmapInfoHeader format = ZyuvFrameFormat(*variant, kWidth, kHeight);
  Bitmap decoded;
  session.Decompress(format, frame, decoded);  // the table build and first touch
  for (int s = 0; s < samples; ++s) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) session.Decompress(format, frame, decoded);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s%.4f", s == 0 ? "" : " ", ms / frames);
  }
  std::printf("\n");
  return 0;
}
