// Writes the reference frames for the Wine tests: every case of
// frame_cases.h in every variant, coded by the hosted driver through the
// caller side.
//
//   reference_frames OUTPUT [PICTURE.bmp]
//
// PICTURE.bmp receives the first case's picture, for the vavirave tool to
// encode.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "driver/module/module_image.h"
#include "win32/tests/hosted_codec.h"
#include "win32/tests/reference_file.h"

namespace {

// The first case's picture as a bottom-up 24-bit BMP file.
bool WritePicture(const char* path) {
  const FrameCase& c = kFrameCases[0];
  const uint32_t pixels = DibBytes(c);
  std::vector<uint8_t> file;
  // Appends the low bytes of value, lowest first: put(24, 2) adds 18 00.
  auto put = [&file](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  constexpr uint32_t kFileHeaderBytes = 14;
  file.push_back('B');
  file.push_back('M');
  // The file header after the letters BM: the size of the whole file, two reserved words written
  // as one zero, and the offset at which the pixels start.
  put(kFileHeaderBytes + kHeaderBytes + pixels, 4);
  put(0, 4);
  put(kFileHeaderBytes + kHeaderBytes, 4);
  put(kHeaderBytes, 4);
  put(static_cast<uint32_t>(c.width), 4);
  // A positive height is what marks the rows as bottom-up.
  put(static_cast<uint32_t>(c.height), 4);
  put(1, 2);
  put(c.bitCount, 2);
  // The rest of the info header. Zero compression means plain RGB, for which the image size may be
  // zero too; resolution and palette counts stay unset.
  for (int field = 0; field < 6; ++field) put(0, 4);
  for (uint32_t i = 0; i < pixels; ++i) file.push_back(PictureByte(i, DibStride(c.width, c.bitCount)));
  return WriteWholeFile(path, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: reference_frames OUTPUT [PICTURE.bmp]\n");
    return 2;
  }
  if (argc == 3 && !WritePicture(argv[2])) {
    std::fprintf(stderr, "reference_frames: %s: cannot write\n", argv[2]);
    return 1;
  }
  // The process id keeps runs at the same time out of each other's system.ini.
  const std::filesystem::path windows =
      std::filesystem::temp_directory_path() / ("vavirave-reference-" + std::to_string(getpid()));
  std::filesystem::create_directories(windows);
  hosted::SetWindowsDirectory(windows.string());

  std::vector<uint8_t> file;
  int status = 0;
  for (const FrameCase& c : kFrameCases) {
    for (int variant = 0; variant < kVariantCount; ++variant) {
      // The temporary stream is destroyed at the end of this statement, which closes the file, so
      // the setting is on disk before the driver is opened.
      std::ofstream(windows / "system.ini") << "[VAVIRAVE.DRV]\nCompression=" << variant << "\n";
      vfw::DriverManager manager;
      manager.Install(kVaviraveModule);
      HostedCodec codec{vfw::ICOpen(manager, mmioFOURCC('v', 'i', 'd', 'c'), kZyuv, ICMODE_COMPRESS)};
      // A failed open leaves an empty CodedFrame. It is still appended below, as four zero sizes,
      // so that the records after it keep their place for a reader that counts them.
      const CodedFrame coded = codec.ic != nullptr ? CodeFrame<BITMAPINFOHEADER>(codec, c) : CodedFrame{};
      if (codec.ic == nullptr || !coded.failure.empty()) {
        std::fprintf(stderr, "reference_frames: %s, variant %d: %s\n", c.name, variant,
                     codec.ic == nullptr ? "ICOpen failed" : coded.failure.c_str());
        status = 1;
      }
      // The handle is closed while the manager it was opened from still exists; manager goes away
      // at the end of each pass.
      if (codec.ic != nullptr) vfw::ICClose(codec.ic);
      AppendCoded(file, coded);
    }
  }
  std::filesystem::remove_all(windows);
  // The file is written even if a case failed; the exit status of 1 then tells the caller not to
  // rely on it.
  if (!WriteWholeFile(argv[1], file)) {
    std::fprintf(stderr, "reference_frames: %s: cannot write\n", argv[1]);
    return 1;
  }
  return status;
}
