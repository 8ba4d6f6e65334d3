// "demo": the built-in picture through all three variants and back, with
// the pictures written out and a table of what each variant costs.
#include <array>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <string>
#include <system_error>

#include "cli/command.h"
#include "cli/frame_codec.h"
#include "cli/picture_quality.h"
#include "cli/test_picture.h"
#include "cli/variant_names.h"
#include "common/file_io.h"
#include "common/tool_error.h"
#include "image/picture_files.h"

namespace {

// 320 x 240 makes 76,800 pixels, the divisor of the bits-per-pixel column. The command's help text
// states the size in words, so change both together.
constexpr uint16_t kDemoWidth = 320;
constexpr uint16_t kDemoHeight = 240;

// Both files get the same bitmap under one base name. The folder must already exist, which RunDemo
// sees to before its first call.
void WriteBoth(const std::string& folder, const std::string& name, const Bitmap& picture) {
  WritePicture(folder + "/" + name + ".bmp", picture);
  WritePicture(folder + "/" + name + ".png", picture);
}

void RunDemo(const CommandLine& line, std::ostream& out) {
  ExpectOperands(line, 0);
  const std::string folder = line.Option("output").value_or("demo-out");
  std::error_code error;
  // With an error code passed in, a failure comes back in it instead of as a filesystem exception,
  // and is rethrown below with the folder's name. A folder that already exists is no error, so a
  // second run writes to the same file names.
  std::filesystem::create_directories(folder, error);
  if (error) throw ToolError(folder, "cannot create the folder: " + error.message());

  const Bitmap original = MakeTestPicture(kDemoWidth, kDemoHeight);
  WriteBoth(folder, "original", original);

  out << "Built-in picture " << kDemoWidth << "x" << kDemoHeight << ", 24-bit, through each variant:\n\n"
      << std::left << std::setw(12) << "variant" << std::right << std::setw(12) << "frame bytes" << std::setw(12)
      << "bits/pixel" << std::setw(12) << "PSNR (dB)" << "\n";
  // Every variant starts again from the original picture, so the loss of one never adds to the
  // figures of the next.
  for (FormatVariant variant : kAllVariants) {
    const std::string name(VariantName(variant));
    const std::vector<uint8_t> frame = EncodeFrame(original, variant);
    const Bitmap decoded = DecodeFrame(frame, variant, kDemoWidth, kDemoHeight);
    WriteFileAtomically(folder + "/" + name + ".frame", frame);
    WriteBoth(folder, name, decoded);
    // Eight bits a byte over all pixels: a frame of 38,400 bytes would give 8 x 38,400 / 76,800 =
    // 4.00.
    const double bitsPerPixel = 8.0 * static_cast<double>(frame.size()) / (kDemoWidth * kDemoHeight);
    // setw holds for one item only and is repeated for each column, with the same 12 as in the
    // heading. fixed and setprecision stay set but leave the integer byte count alone.
    out << std::left << std::setw(12) << name << std::right << std::setw(12) << frame.size() << std::fixed
        << std::setprecision(2) << std::setw(12) << bitsPerPixel << std::setw(12) << PsnrRgb(original, decoded)
        << "\n";
  }
  out << "\nWritten to " << folder << "/: original.bmp and one decoded picture per variant (<variant>.bmp),\n"
      << "each also as .png, and the raw frames (<variant>.frame, for 'vavirave frame decode').\n";
}

// The name must match the one RunDemo looks up with line.Option.
constexpr std::array<std::string_view, 1> kDemoOptions = {"output"};

}  // namespace

const Command kDemoCommand = {
    "demo",
    "demo [--output DIR]",
    "Run the built-in example: a test picture through all three variants and back.",
    "Generates a 320x240 test picture (colour bars, gradients, a zone plate, a\n"
    "checkerboard, one-pixel lines and digit strokes), compresses it into the\n"
    "truncated, packed and compressed variants and decodes each again. Writes into\n"
    "DIR (default demo-out) original.bmp, one decoded BMP per variant, the same as PNG,\n"
    "and the raw frames, and prints each variant's frame bytes, bits per pixel and\n"
    "PSNR against the original (over RGB, 5-bit channels widened as v<<3 | v>>2).\n",
    kDemoOptions,
    RunDemo,
};
