// "frame encode" and "frame decode": one raw frame to and from a picture.
#include <array>
#include <string>

#include "cli/command.h"
#include "cli/frame_codec.h"
#include "cli/variant_names.h"
#include "common/file_io.h"
#include "common/tool_error.h"
#include "image/picture_files.h"

namespace {

// The largest side a uint16_t holds, so the casts in RunDecode lose nothing for a value within
// this bound.
constexpr uint32_t kMaxSide = 65535;

// Both commands call this before they look at operands or files, so a missing or unknown variant
// is reported ahead of a bad path. The name is quoted back in the usage error.
FormatVariant VariantOption(const CommandLine& line) {
  const std::string& name = line.RequiredOption("variant");
  const auto variant = VariantFromName(name);
  if (!variant) throw UsageError("--variant takes truncated, packed or compressed, not '" + name + "'");
  return *variant;
}

// Reads the picture, codes it in memory and writes the file last, so a picture that is refused
// leaves no output behind.
void RunEncode(const CommandLine& line, std::ostream& out) {
  const FormatVariant variant = VariantOption(line);
  ExpectOperands(line, 2);
  const std::string& input = line.operands[0];
  const std::string& output = line.operands[1];
  const Bitmap picture = ReadPicture(input);
  // A row holds floor(width / 4) groups, so a width of 3 would give 0 groups and a frame with no
  // picture in it. Widths such as 7 pass and keep one group, the first 4 columns.
  if (picture.width < kPixelsPerGroup) {
    throw ToolError(input, "picture is " + std::to_string(picture.width) +
                               " pixels wide; a zyuv frame needs at least 4");
  }
  const std::vector<uint8_t> frame = EncodeFrame(picture, variant);
  WriteFileAtomically(output, frame);
  out << output << ": " << VariantName(variant) << " frame of " << picture.width << "x" << picture.height << ", "
      << frame.size() << " bytes\n";
}

void RunDecode(const CommandLine& line, std::ostream& out) {
  const FormatVariant variant = VariantOption(line);
  // A raw frame carries no size of its own here, so the caller has to give it. The lower bound of
  // 4 matches the one group per row that encode insists on.
  const auto width = static_cast<uint16_t>(ParseNumberOption("width", line.RequiredOption("width"), 4, kMaxSide));
  const auto height = static_cast<uint16_t>(ParseNumberOption("height", line.RequiredOption("height"), 1, kMaxSide));
  ExpectOperands(line, 2);
  const std::string& input = line.operands[0];
  const std::string& output = line.operands[1];
  const std::vector<uint8_t> frame = ReadFileBytes(input);
  Bitmap picture;
  // DecodeFrame sees only bytes and cannot name the file, so its FormatError is turned into a
  // ToolError that carries the input path. WritePicture comes after this, so a short frame writes
  // no picture.
  try {
    picture = DecodeFrame(frame, variant, width, height);
  } catch (const FormatError& error) {
    throw ToolError(input, error.what());
  }
  WritePicture(output, picture);
  out << output << ": " << width << "x" << height << " 16-bit 5-5-5 picture from a " << VariantName(variant)
      << " frame\n";
}

constexpr std::array<std::string_view, 1> kEncodeOptions = {"variant"};
constexpr std::array<std::string_view, 3> kDecodeOptions = {"variant", "width", "height"};

}  // namespace

const Command kFrameEncodeCommand = {
    "frame encode",
    "frame encode --variant truncated|packed|compressed IN.bmp OUT",
    "Compress one picture into the raw bytes of one zyuv frame.",
    "IN is a BMP file (8-bit palettised, 16-bit 5-5-5 or 24-bit BI_RGB, bottom-up or\n"
    "top-down) or a PNG file, at least 4 pixels wide. OUT receives the frame exactly as\n"
    "the encoder writes it: floor(width / 4) groups of four pixels per row, rows\n"
    "top-down; the one to three rightmost columns of other widths are not stored.\n",
    kEncodeOptions,
    RunEncode,
};

const Command kFrameDecodeCommand = {
    "frame decode",
    "frame decode --variant V --width W --height H IN OUT.bmp",
    "Decompress the raw bytes of one zyuv frame into a picture.",
    "IN holds one frame of the given variant and size (as 'frame encode' writes it).\n"
    "OUT.bmp receives the decoder's 16-bit BI_RGB 5-5-5 bitmap (a name ending in .png\n"
    "writes a PNG instead). A frame shorter than its variant and size need is refused.\n",
    kDecodeOptions,
    RunDecode,
};
