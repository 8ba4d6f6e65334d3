// zyuv AVI files through avifil32: written with a compressed stream over
// the DLL and read back chunk by chunk and frame by frame; and the files of
// the vavirave tool read the same way.
#include "win32/tests/wine_avifile_tests.h"

#include <cstring>

#include "win32/tests/reference_file.h"
#include "win32/tests/wine_check.h"
#include "win32/tests/wine_vfw.h"

namespace {

constexpr LONG kFrames = 3;

// The first case of frame_cases.h, as an uncompressed DIB.
struct Picture {
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER),
                          kFrameCases[0].width,
                          kFrameCases[0].height,
                          1,
                          kFrameCases[0].bitCount,
                          BI_RGB,
                          0,
                          0,
                          0,
                          0,
                          0};
  std::vector<uint8_t> pixels;
  Picture() : pixels(DibBytes(kFrameCases[0])) {
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = PictureByte(i, DibStride(kFrameCases[0].width, kFrameCases[0].bitCount));
  }
};

BITMAPINFOHEADER HeaderOf(const std::vector<uint8_t>& bytes) {
  BITMAPINFOHEADER header{};
  std::memcpy(&header, bytes.data(), sizeof header);
  return header;
}

std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t size) {
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// Writes kFrames copies of the picture through AVIMakeCompressedStream with
// the zyuv compressor; false when a call fails.
bool WriteZyuvFile(const std::string& path, const std::string& name) {
  Picture picture;
  PAVIFILE file = nullptr;
  if (!ExpectEq(AVIFileOpenA(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr), HRESULT{AVIERR_OK},
                name + ": AVIFileOpen for writing"))
    return false;
  AVISTREAMINFOA info{};
  info.fccType = streamtypeVIDEO;
  info.dwScale = 1;
  info.dwRate = 15;
  info.dwSuggestedBufferSize = static_cast<DWORD>(picture.pixels.size());
  SetRect(&info.rcFrame, 0, 0, picture.header.biWidth, picture.header.biHeight);
  PAVISTREAM raw = nullptr;
  PAVISTREAM compressed = nullptr;
  AVICOMPRESSOPTIONS options{};
  options.fccType = streamtypeVIDEO;
  options.fccHandler = kZyuv;
  options.dwFlags = AVICOMPRESSF_VALID;
  bool written =
      ExpectEq(AVIFileCreateStreamA(file, &raw, &info), HRESULT{AVIERR_OK}, name + ": AVIFileCreateStream") &&
      ExpectEq(AVIMakeCompressedStream(&compressed, raw, &options, nullptr), HRESULT{AVIERR_OK},
               name + ": AVIMakeCompressedStream") &&
      ExpectEq(AVIStreamSetFormat(compressed, 0, &picture.header, sizeof picture.header), HRESULT{AVIERR_OK},
               name + ": AVIStreamSetFormat");
  for (LONG frame = 0; written && frame < kFrames; ++frame)
    written = ExpectEq(AVIStreamWrite(compressed, frame, 1, picture.pixels.data(),
                                      static_cast<LONG>(picture.pixels.size()), AVIIF_KEYFRAME, nullptr, nullptr),
                       HRESULT{AVIERR_OK}, name + ": AVIStreamWrite of frame " + std::to_string(frame));
  if (compressed != nullptr) AVIStreamRelease(compressed);
  if (raw != nullptr) AVIStreamRelease(raw);
  AVIFileRelease(file);
  return written;
}

// Reads a file of `frames` copies of the first case's picture: its format,
// each chunk as the compressor wrote it, and each frame decompressed by the
// DLL for AVIStreamGetFrame.
void ExpectZyuvFile(const std::string& path, const std::string& name, const CodedFrame& expected, LONG frames) {
  PAVISTREAM stream = nullptr;
  if (!ExpectEq(AVIStreamOpenFromFileA(&stream, path.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), HRESULT{AVIERR_OK},
                name + ": AVIStreamOpenFromFile"))
    return;
  const BITMAPINFOHEADER zyuv = HeaderOf(expected.compressedHeader);
  BITMAPINFOHEADER format{};
  LONG formatBytes = sizeof format;
  AVIStreamReadFormat(stream, 0, &format, &formatBytes);
  ExpectEq(format.biCompression, kZyuv, name + ": the stream's biCompression");
  ExpectEq(format.biBitCount, zyuv.biBitCount, name + ": the stream's biBitCount");
  ExpectEq(format.biWidth, zyuv.biWidth, name + ": the stream's biWidth");
  ExpectEq(AVIStreamLength(stream), frames, name + ": AVIStreamLength");

  BITMAPINFOHEADER rgb = HeaderOf(expected.decompressedHeader);
  const size_t rgbBytes = DibStride(rgb.biWidth, rgb.biBitCount) * static_cast<uint32_t>(rgb.biHeight);
  PGETFRAME decoder = AVIStreamGetFrameOpen(stream, &rgb);
  ExpectTrue(decoder != nullptr, name + ": AVIStreamGetFrameOpen refuses 16-bit RGB");
  for (LONG frame = 0; frame < frames; ++frame) {
    const std::string which = name + ", frame " + std::to_string(frame);
    std::vector<uint8_t> chunk(expected.compressed.size());
    LONG bytes = 0;
    AVIStreamRead(stream, frame, 1, chunk.data(), static_cast<LONG>(chunk.size()), &bytes, nullptr);
    chunk.resize(static_cast<size_t>(bytes));
    ExpectSameBytes(chunk, Prefix(expected.compressed, zyuv.biSizeImage), which + ", chunk");
    if (decoder == nullptr) continue;
    const auto* dib = static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(decoder, frame));
    if (!ExpectTrue(dib != nullptr, which + ": AVIStreamGetFrame failed")) continue;
    const auto* pixels = reinterpret_cast<const uint8_t*>(dib) + dib->biSize;
    ExpectSameBytes(std::vector<uint8_t>(pixels, pixels + rgbBytes), Prefix(expected.decompressed, rgbBytes),
                    which + ", decompressed");
  }
  if (decoder != nullptr) AVIStreamGetFrameClose(decoder);
  AVIStreamRelease(stream);
}

// The reference of the first case in each variant.
bool ReadFirstCase(CodedFrame (&expected)[kVariantCount]) {
  std::vector<uint8_t> file;
  if (!ExpectTrue(ReadWholeFile(Options().referenceFile.c_str(), file),
                  "cannot read the reference file " + Options().referenceFile))
    return false;
  ReferenceReader reference(std::move(file));
  for (CodedFrame& coded : expected)
    if (!ExpectTrue(reference.Next(coded), "the reference file ends early")) return false;
  return true;
}

// One variant per process: avifil32 ends the compressed stream's sequence
// but never closes its compressor, so the DLL stays loaded (and its settings
// as read at load) until the process ends.
void WritesAndReadsBackAZyuvFile() {
  CodedFrame expected[kVariantCount];
  if (!ReadFirstCase(expected)) return;
  const int variant = Options().variant;
  const std::string name = Describe(kFrameCases[0], variant);
  UseVariant(variant);
  AVIFileInit();
  const std::string path = Options().workFolder + "\\avifil32-" + kVariantNames[variant] + ".avi";
  if (WriteZyuvFile(path, name)) ExpectZyuvFile(path, name, expected[variant], kFrames);
  AVIFileExit();
}

// The runner script has the vavirave tool encode the first case's picture
// in each variant (tool-Truncated.avi, ...): one frame each.
void ReadsTheFilesOfTheTool() {
  CodedFrame expected[kVariantCount];
  if (!ReadFirstCase(expected)) return;
  AVIFileInit();
  for (int variant = 0; variant < kVariantCount; ++variant)
    ExpectZyuvFile(Options().workFolder + "\\tool-" + kVariantNames[variant] + ".avi",
                   "the tool's " + Describe(kFrameCases[0], variant), expected[variant], 1);
  AVIFileExit();
}

constexpr WineTest kWriteTests[] = {
    {"WritesAndReadsBackAZyuvFile", WritesAndReadsBackAZyuvFile},
};
constexpr WineTest kReadTests[] = {
    {"ReadsTheFilesOfTheTool", ReadsTheFilesOfTheTool},
};

}  // namespace

int RunAvifileTests(const WineTestOptions& options) {
  return RunWineTests(kWriteTests, sizeof kWriteTests / sizeof kWriteTests[0], options);
}

int RunAvifileReadTests(const WineTestOptions& options) {
  return RunWineTests(kReadTests, sizeof kReadTests / sizeof kReadTests[0], options);
}
