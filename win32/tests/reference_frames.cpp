// Writes the reference frames for the Wine tests: every case of
// frame_cases.h in every variant, coded by the hosted driver through the
// caller side.
//
//   reference_frames OUTPUT
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "driver/module_image.h"
#include "reference_file.h"
#include "vfw/icm.h"

namespace {

constexpr DWORD kZyuv = mmioFOURCC('z', 'y', 'u', 'v');

// The ICM calls of CodeFrame over the hosted caller side.
struct HostedCodec {
  vfw::Compressor* ic;
  long CompressGetFormat(BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
    return static_cast<long>(vfw::ICCompressGetFormat(ic, in, out));
  }
  long CompressGetSize(BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
    return static_cast<long>(vfw::ICCompressGetSize(ic, in, out));
  }
  long CompressBegin(BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
    return static_cast<long>(vfw::ICCompressBegin(ic, in, out));
  }
  long Compress(BITMAPINFOHEADER* outFormat, void* out, BITMAPINFOHEADER* inFormat, void* in) {
    DWORD ckid = 0;
    DWORD flags = 0;
    return static_cast<long>(vfw::ICCompress(ic, 0, outFormat, out, inFormat, in, &ckid, &flags, 0, 0,
                                             0, nullptr, nullptr));
  }
  long CompressEnd() { return static_cast<long>(vfw::ICCompressEnd(ic)); }
  long DecompressGetFormat(BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
    return static_cast<long>(vfw::ICDecompressGetFormat(ic, in, out));
  }
  long DecompressBegin(BITMAPINFOHEADER* in, BITMAPINFOHEADER* out) {
    return static_cast<long>(vfw::ICDecompressBegin(ic, in, out));
  }
  long Decompress(BITMAPINFOHEADER* inFormat, void* in, BITMAPINFOHEADER* outFormat, void* out) {
    return static_cast<long>(vfw::ICDecompress(ic, 0, inFormat, in, outFormat, out));
  }
  long DecompressEnd() { return static_cast<long>(vfw::ICDecompressEnd(ic)); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: reference_frames OUTPUT\n");
    return 2;
  }
  const std::filesystem::path windows =
      std::filesystem::temp_directory_path() / ("vavirave-reference-" + std::to_string(getpid()));
  std::filesystem::create_directories(windows);
  hosted::SetWindowsDirectory(windows.string());

  std::vector<uint8_t> file;
  int status = 0;
  for (const FrameCase& c : kFrameCases) {
    for (int variant = 0; variant < kVariantCount; ++variant) {
      std::ofstream(windows / "system.ini") << "[VAVIRAVE.DRV]\nCompression=" << variant << "\n";
      vfw::DriverManager manager;
      manager.Install(kVaviraveModule);
      HostedCodec codec{vfw::ICOpen(manager, mmioFOURCC('v', 'i', 'd', 'c'), kZyuv, ICMODE_COMPRESS)};
      const CodedFrame coded = codec.ic != nullptr ? CodeFrame<BITMAPINFOHEADER>(codec, c) : CodedFrame{};
      if (codec.ic == nullptr || !coded.failure.empty()) {
        std::fprintf(stderr, "reference_frames: %s, variant %d: %s\n", c.name, variant,
                     codec.ic == nullptr ? "ICOpen failed" : coded.failure.c_str());
        status = 1;
      }
      if (codec.ic != nullptr) vfw::ICClose(codec.ic);
      AppendCoded(file, coded);
    }
  }
  std::filesystem::remove_all(windows);
  if (!WriteWholeFile(argv[1], file)) {
    std::fprintf(stderr, "reference_frames: %s: cannot write\n", argv[1]);
    return 1;
  }
  return status;
}
