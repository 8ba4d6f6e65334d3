// "frame encode" and "frame decode": one raw frame to and from a picture.
#include <array>
#include <string>

#include "cli/command.h"
#include "cli/files/output_rules.h"
#include "cli/settings/variant_setting.h"
#include "media/common/counted.h"
#include "media/common/file_io.h"
#include "media/common/tool_error.h"
#include "media/image/picture_files.h"
#include "session/frame_codec.h"
#include "session/variant_names.h"

namespace {

// The largest value a uint16_t holds. RunDecode casts the parsed sides to that type, and a higher
// bound would let 65540 turn into 4.
constexpr uint32_t kMaxSide = 65535;

FormatVariant RequiredVariant(const CommandLine& line) {
  // Called only for its error when --variant is absent; the dereference below depends on that.
  line.RequiredOption("variant");
  return *VariantOption(line);
}

void RunEncode(const CommandLine& line, ToolStreams& streams) {
  // The result is dropped: the call makes --variant compulsory before any file is looked at, and
  // ApplyVariantOption below is what puts it into effect.
  RequiredVariant(line);
  ExpectOperands(line, 2);
  const std::string& input = line.operands[0];
  const std::string& output = line.operands[1];
  CheckOutput(output, {input}, line.Flag("force"));
  // The variant is the command's own: no note that it differs from the setting.
  const auto variant = ApplyVariantOption(line, streams.err, true);
  // Opened after the variant is applied, and destroyed before `variant`, which was declared
  // earlier and so lasts for the whole life of the session.
  CodecSession session;
  const PictureShape shape = ReadPictureShape(input);
  // The driver is asked about the size before the whole picture is read, so a picture it cannot
  // take is refused early. The same shape then goes to ReadPicture.
  DriverFormatFor(session, shape, input);
  const Bitmap picture = ReadPicture(input, {}, nullptr, &shape);
  std::vector<uint8_t> frame;
  CodedFrameInfo info;
  try {
    info = session.Compress(picture, frame);
  } catch (const FormatError& error) {
    // Thrown again as a ToolError so that the message names the input file.
    throw ToolError(input, error.what());
  }
  // Reached only once compression has succeeded, so a refused picture leaves no output behind.
  WriteFileAtomically(output, frame);
  streams.out << output << ": " << VariantName(info.variant) << " frame of " << picture.width << "x" << picture.height
              << ", " << Counted(frame.size(), "byte") << "\n";
}

void RunDecode(const CommandLine& line, ToolStreams& streams) {
  const FormatVariant variant = RequiredVariant(line);
  // Pixels are stored in groups of four, so a width of 3 would give floor(3 / 4) = 0 groups and
  // nothing to decode.
  const auto width = static_cast<uint16_t>(ParseNumberOption("width", line.RequiredOption("width"), 4, kMaxSide));
  const auto height = static_cast<uint16_t>(ParseNumberOption("height", line.RequiredOption("height"), 1, kMaxSide));
  ExpectOperands(line, 2);
  const std::string& input = line.operands[0];
  const std::string& output = line.operands[1];
  CheckOutput(output, {input}, line.Flag("force"));
  const std::vector<uint8_t> frame = ReadFileBytes(input);
  // The raw bytes carry no header, so the format has to be rebuilt from the three options.
  const BitmapInfoHeader format = ZyuvFrameFormat(variant, width, height);
  CodecSession session;
  Bitmap picture;
  try {
    session.Decompress(format, frame, picture);
  } catch (const FormatError& error) {
    throw ToolError(input, error.what());
  }
  // The picture is written only after the whole frame has been decompressed without an error.
  WritePicture(output, picture);
  streams.out << output << ": " << width << "x" << height << " 16-bit 5-5-5 picture from a " << VariantName(variant)
              << " frame\n";
}

constexpr std::array<std::string_view, 1> kEncodeOptions = {"variant"};
constexpr std::array<std::string_view, 3> kDecodeOptions = {"variant", "width", "height"};
constexpr std::array<std::string_view, 1> kFlags = {"force"};

}  // namespace

const Command kFrameEncodeCommand = {
    "frame encode",
    "frame encode --variant truncated|packed|compressed [--force] IN.bmp OUT",
    "Compress one picture into the raw bytes of one zyuv frame.",
    "IN is a BMP file (8-bit palettised, 16-bit 5-5-5 or 24-bit BI_RGB, bottom-up or\n"
    "top-down) or a PNG file, at least 4 pixels wide. OUT receives the frame exactly as\n"
    "the driver writes it: floor(width / 4) groups of four pixels per row, rows\n"
    "top-down; the one to three rightmost columns of other widths are not stored.\n"
    "The driver compresses with the variant given (for this run only; system.ini is\n"
    "not written). --force replaces OUT if it exists.\n",
    kEncodeOptions,
    kFlags,
    RunEncode,
};

const Command kFrameDecodeCommand = {
    "frame decode",
    "frame decode --variant V --width W --height H [--force] IN OUT.bmp",
    "Decompress the raw bytes of one zyuv frame into a picture.",
    "IN holds one frame of the given variant and size (as 'frame encode' writes it).\n"
    "OUT.bmp receives the driver's 16-bit BI_RGB 5-5-5 bitmap (a name ending in .png\n"
    "writes a PNG instead). A frame shorter than its variant and size need is refused.\n"
    "--force replaces OUT if it exists.\n",
    kDecodeOptions,
    kFlags,
    RunDecode,
};
