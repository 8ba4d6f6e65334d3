// "encode": pictures or an uncompressed AVI file into a zyuv AVI file,
// every frame through the driver.
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <string>

#include "cli/command.h"
#include "common/counted.h"
#include "cli/encode_frames.h"
#include "cli/frame_sources.h"
#include "cli/output_rules.h"
#include "cli/variant_names.h"
#include "cli/variant_setting.h"
#include "cli/y4m_encode.h"
#include "common/file_io.h"
#include "common/tool_error.h"

namespace {

// The last resort, when neither --fps nor the source gives a rate.
constexpr FrameRate kPictureRate{25, 1};

// A Y4M stream from a file or standard input ("-").
EncodeRun EncodeY4m(const CommandLine& line, ToolStreams& streams, std::optional<FrameRate> rate, unsigned threads) {
  const std::string& input = line.operands[0];
  const std::string& output = line.RequiredOption("output");
  const bool standardInput = input == "-";
  std::ifstream file;
  if (standardInput) {
    // The caller may run the command without a standard input, which is then a null pointer.
    if (streams.in == nullptr) throw ToolError("standard input", "there is none to read");
  } else {
    file.open(input, std::ios::binary);
    // errno is read straight after the failed open, before another call can change it.
    if (!file) throw ToolError(input, std::string("cannot open: ") + std::strerror(errno));
  }
  // Standard input has no file name that the output could collide with, so the list of inputs is
  // empty.
  CheckOutput(output, standardInput ? std::vector<std::string>{} : std::vector<std::string>{input}, line.Flag("force"));
  // Nothing reads this variable, but it must keep its name: the variant holds for this run only,
  // and an unnamed result would be destroyed at the end of this line, before any frame is encoded.
  const auto variant = ApplyVariantOption(line, streams.err, line.Flag("quiet"));
  return EncodeY4mToAvi(standardInput ? *streams.in : file, standardInput ? "standard input" : input, output, rate,
                        threads);
}

// Works from cheap checks to costly ones: operands, options and names first, then the input, then
// the output against that input, and only then the driver. A mistake on the command line thus ends
// the run before any picture is encoded.
void RunEncode(const CommandLine& line, ToolStreams& streams) {
  ExpectOperands(line, 1);
  const std::string& input = line.operands[0];
  const std::string& output = line.RequiredOption("output");
  if (!HasExtension(output, ".avi")) throw UsageError("the output of encode is an AVI file, not '" + output + "'");
  const std::optional<std::string> fps = line.Option("fps");
  // Holds 25 even when --fps is absent, so the calls below look at `fps` itself to learn whether a
  // rate was asked for.
  const FrameRate givenRate = fps ? ParseFrameRate(*fps) : kPictureRate;
  const unsigned threads = ThreadsOption(line);
  const bool quiet = line.Flag("quiet");
  VariantOption(line);  // a bad name is bad usage before any file is read

  EncodeRun run;
  // Asked before OpenFrameSource, because a stream is read once from front to back and cannot
  // serve frames by index or tell their count in advance.
  if (IsY4mInput(input)) {
    // An absent --fps is passed on as no rate, not as 25, so that the rate in the stream's own
    // header can apply.
    run = EncodeY4m(line, streams, fps ? std::optional(givenRate) : std::nullopt, threads);
  } else {
    const std::unique_ptr<FrameSource> source = OpenFrameSource(input);
    // The source must be open by now, since only it knows which files a folder or pattern stands
    // for; each is an input that the output may not replace.
    CheckOutput(output, source->Files(), line.Flag("force"));
    // Has to live until EncodeToAvi returns, as in EncodeY4m.
    const auto variant = ApplyVariantOption(line, streams.err, quiet);
    // Drawn only on a terminal, so that a redirected error stream is not filled with progress.
    ProgressLine progress(streams.err, streams.errIsTerminal && !quiet, "encoding " + output, source->Count());
    // The rate is the first one found: --fps, then the AVI file's own, then 25 for pictures.
    run = EncodeToAvi(*source, output, fps ? givenRate : source->Rate().value_or(kPictureRate), threads, progress);
  }
  if (quiet) return;
  // The first factor is a double, so the whole product is worked out as one and cannot overflow an
  // int. Ten frames of 320x240 make 768,000 pixels; 1,536,000 frame bytes over them print as 16.00
  // bits per pixel.
  const double pixels = static_cast<double>(run.format.biWidth) * run.format.biHeight * static_cast<double>(run.frames);
  streams.out << output << ": " << Counted(run.frames, "frame") << " of " << run.format.biWidth << "x" << run.format.biHeight
              << ", " << VariantNameOfBitCount(run.format.biBitCount) << ", " << std::fixed << std::setprecision(2)
              << 8.0 * static_cast<double>(run.frameBytes) / pixels << " bits per pixel\n";
}

// Names without dashes, spelled as the code above asks for them; these take a value, those in
// kFlags do not.
constexpr std::array<std::string_view, 4> kOptions = {"output", "variant", "fps", "threads"};
constexpr std::array<std::string_view, 2> kFlags = {"force", "quiet"};

}  // namespace

// The help text repeats facts the code decides, such as the 25 of kPictureRate and the order of
// folder pictures, so a change there needs one here too.
const Command kEncodeCommand = {
    "encode",
    "encode IN -o OUT.avi [--variant truncated|packed|compressed] [--fps N] [-t|--threads N] [-f|--force] "
    "[-q|--quiet]",
    "Compress pictures or an uncompressed AVI file into a zyuv AVI file.",
    "IN is an uncompressed AVI file (8, 16 or 24-bit BI_RGB), a BMP or PNG picture, a\n"
    "folder of BMP and PNG pictures (in the order of their names, numbers by value),\n"
    "or a name with %d (or %04d) for numbered pictures, counted from 0 or 1, or a Y4M\n"
    "stream: a .y4m file, or - for standard input (8-bit 4:2:0, 4:2:2 or 4:4:4; BT.601,\n"
    "video range unless the header says XCOLORRANGE=FULL). All pictures have one\n"
    "size, at least 4 pixels wide; the one to three columns right of the last group of\n"
    "four are not stored.\n"
    "\n"
    "Every frame goes through the driver as a Video for Windows program sends it. The\n"
    "driver compresses in the variant of its own setting, key Compression of section\n"
    "[VAVIRAVE.DRV] in system.ini ($VAVIRAVE_WINDIR, else ~/.config/vavirave): 0\n"
    "truncated, 1 packed, 2 compressed (the default). --variant uses another for this\n"
    "run only: the driver then reads a private copy of system.ini, and yours is not\n"
    "written.\n"
    "\n"
    "  --fps N       frames per second: 15, 12.5, 29.97 (kept as 30000/1001, as 23.976\n"
    "                and 59.94 are kept as N x 1000/1001) or a fraction such as\n"
    "                30000/1001; by default the rate of an AVI or Y4M input, 25 for\n"
    "                pictures\n"
    "  -t, --threads N  workers, each with its own copy of the driver (default: the\n"
    "                processors this process may run on); the file is the same for any\n"
    "                number\n"
    "  -f, --force   replace OUT.avi if it exists (an input is never replaced)\n"
    "  -q, --quiet   say nothing but errors\n"
    "\n"
    "A damaged AVI input is read as far as it is intact: the frames before the damage\n"
    "are written, and the error says where and why reading stopped (exit status 1).\n",
    kOptions,
    kFlags,
    RunEncode,
};
