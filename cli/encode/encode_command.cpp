// "encode": pictures or an uncompressed AVI file into a zyuv AVI file,
// every frame through the driver.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <string>

#include "cli/batch/batch.h"
#include "cli/command.h"
#include "cli/encode/encode_frames.h"
#include "cli/encode/fps_option.h"
#include "cli/encode/frame_sources.h"
#include "cli/encode/y4m_encode.h"
#include "cli/files/output_rules.h"
#include "cli/settings/variant_setting.h"
#include "media/avi/avi_writer.h"
#include "media/common/counted.h"
#include "media/common/file_io.h"
#include "media/common/tool_error.h"
#include "session/variant_names.h"

namespace {

// Stands in when neither --fps nor the source gives a rate, as with picture files. The help text
// below states the same 25, so the two change together.
constexpr FrameRate kPictureRate{25, 1};

// What the files of one run share: the workers' drivers, and whether the
// variant's note has been said.
struct EncodeBatch {
  // Passed by reference into the encode of each file, so drivers loaded for one file are there for
  // the next.
  CodecSessionPool pool;
  // Becomes true with the first file that gets as far as applying the variant; from then on
  // ApplyVariant asks for quiet.
  bool variantSaid = false;
};

// --variant in force for one file; its note is said once a run.
std::unique_ptr<VariantForThisRun> ApplyVariant(const CommandLine& line, ToolStreams& streams, EncodeBatch& batch) {
  auto variant = ApplyVariantOption(line, streams.err, line.Flag("quiet") || batch.variantSaid);
  // Set even when no note was due: the command line is the same for the whole run, so a later file
  // would have nothing new to say.
  batch.variantSaid = true;
  return variant;
}

// A Y4M stream from a file or standard input ("-").
EncodeRun EncodeY4m(const CommandLine& line, const std::string& input, const std::string& output, EncodeBatch& batch,
                    ToolStreams& streams, std::optional<FrameRate> rate, unsigned threads) {
  const bool standardInput = input == "-";
  std::ifstream file;
  if (standardInput) {
    // The caller may supply no input stream at all, and the return below dereferences this
    // pointer.
    if (streams.in == nullptr) throw ToolError("standard input", "there is none to read");
  } else {
    // Opened before the output is checked, so an unreadable input is reported first and errno
    // still belongs to this open.
    file.open(input, std::ios::binary);
    if (!file) throw ToolError(input, std::string("cannot open: ") + std::strerror(errno));
  }
  // Standard input has no file name to compare with the output, so the list of inputs to protect
  // is empty then.
  CheckOutput(output, standardInput ? std::vector<std::string>{} : std::vector<std::string>{input}, line.Flag("force"));
  const bool quiet = line.Flag("quiet");
  // Applied only once input and output have passed their checks, and held in a local so that it
  // lasts until the encode returns.
  const auto variant = ApplyVariant(line, streams, batch);
  // A stream does not tell its number of frames in advance, so the progress line runs without a
  // total.
  ProgressLine progress(streams.err, streams.errIsTerminal && !quiet, streams.batchPlace + "encoding " + output,
                        ProgressLine::kUnknownTotal);
  // An empty rate means that no --fps was given, which leaves the rate to the stream's header.
  return EncodeY4mToAvi(standardInput ? *streams.in : file, standardInput ? "standard input" : input, output, rate,
                        threads, progress, batch.pool);
}

// The most bytes the output can take: every frame as large as the largest
// variant states it, whichever the driver's setting names, and the other
// streams of an AVI input, which take less than the whole input.
uint64_t OutputBytesAtMost(const FrameSource& source) {
  // Without frames there is no first picture to take a size from.
  if (source.Count() == 0) return 0;
  const PictureShape first = source.FirstShape();
  uint64_t frameBytes = 0;
  // Takes the maximum over the variants because the one in force is only known once a driver has
  // been asked, which happens after this check.
  for (const FormatVariant variant : kAllVariants)
    frameBytes = std::max<uint64_t>(frameBytes, StatedFrameSize(variant, first.width, first.height));
  const std::vector<std::string> files = source.Files();
  std::error_code error;
  // Only a lone .avi input can bring other streams; its whole size serves as their upper bound.
  // Pictures add nothing.
  const uint64_t others =
      files.size() == 1 && HasExtension(files[0], ".avi") ? std::filesystem::file_size(files[0], error) : 0;
  // On failure file_size returns the largest value of its type, which would wrap the sum around,
  // so the error code decides whether it counts.
  return AviFileBytes(frameBytes, source.Count()) + (error ? 0 : others);
}

// "RRGGBB" (or "#RRGGBB"), hex digits as in web colours.
Rgb ParseBackground(const std::string& text) {
  const std::string digits = text.starts_with('#') ? text.substr(1) : text;
  // Length and digits are both checked here because stoul alone would also take a sign, leading
  // blanks, a 0x prefix or trailing text.
  const bool hex = digits.size() == 6 && digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
  if (!hex) throw UsageError("--background takes a colour as RRGGBB (such as ffffff), not '" + text + "'");
  const unsigned long value = std::stoul(digits, nullptr, 16);
  // The casts keep the low eight bits of each shift: ff8000 gives 0xff, then 0xff80 cut to 0x80,
  // then 0x00, so red 255, green 128, blue 0.
  return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// Encodes one input of the batch. Options are parsed first, then the input is opened, the output
// and the free space are checked, and only then does the encode create the file; a failure at any
// step leaves as an exception.
void EncodeOne(const CommandLine& line, const std::string& input, const std::string& output, EncodeBatch& batch,
               ToolStreams& streams) {
  if (!HasExtension(output, ".avi")) throw UsageError("the output of encode is an AVI file, not '" + output + "'");
  const std::optional<std::string> fps = line.Option("fps");
  // Without --fps this value is only a placeholder; both branches below test fps again before they
  // use it.
  const FrameRate givenRate = fps ? ParseFrameRate(*fps) : kPictureRate;
  const unsigned threads = ThreadsOption(line);
  const bool quiet = line.Flag("quiet");
  VariantOption(line);  // a bad name is bad usage before any file is read
  const std::optional<std::string> background = line.Option("background");
  PictureOptions pictures;
  // Left alone, the background keeps the default of PictureOptions, which the note further down
  // calls black.
  if (background) pictures.background = ParseBackground(*background);
  pictures.allowGaps = line.Flag("allow-gaps");
  pictures.avi.takeUnlisted = line.Flag("keep-unlisted");

  EncodeRun run;
  bool translucent = false;
  // A Y4M stream has no frame count to ask for, so it bypasses FrameSource, and with it the free
  // space estimate, and is encoded as it arrives.
  if (IsY4mInput(input)) {
    run = EncodeY4m(line, input, output, batch, streams, fps ? std::optional(givenRate) : std::nullopt, threads);
  } else {
    const std::unique_ptr<FrameSource> source = OpenFrameSource(input, pictures);
    // Files() lists each picture of a folder or pattern, so the output is compared with all of
    // them and not just with the operand.
    CheckOutput(output, source->Files(), line.Flag("force"));
    // Needs the opened source for its frame size and count, and has to come before the encode
    // starts writing.
    CheckFreeSpace(output, OutputBytesAtMost(*source));
    // The named local keeps the variant in force while EncodeToAvi loads drivers; a discarded
    // temporary would end on this line.
    const auto variant = ApplyVariant(line, streams, batch);
    ProgressLine progress(streams.err, streams.errIsTerminal && !quiet, streams.batchPlace + "encoding " + output,
                          source->Count());
    // --fps wins over the source's own rate, and 25 is used when the source has none.
    run = EncodeToAvi(*source, output, fps ? givenRate : source->Rate().value_or(kPictureRate), threads, progress,
                      batch.pool);
    // Asked after the encode because the source learns of alpha only while its pictures are read.
    translucent = source->Translucent();
  }
  if (quiet) return;
  if (translucent) {
    streams.err << "vavirave: " << input << ": pictures with alpha composed over "
                << (background ? *background : std::string("black")) << " (--background RRGGBB picks the colour)\n";
  }
  // The cast comes first so that the whole product is computed in double; width times height alone
  // can pass 32 bits. With 100 frames of 320x240 there are 7680000 pixels, and 11520000 frame
  // bytes then print as 12.00 bits per pixel.
  const double pixels = static_cast<double>(run.format.biWidth) * run.format.biHeight * static_cast<double>(run.frames);
  // The variant is named from the bit count of the format the driver proposed, so the line tells
  // what was really used.
  streams.out << output << ": " << Counted(run.frames, "frame") << " of " << run.format.biWidth << "x"
              << run.format.biHeight << ", " << VariantNameOfBitCount(run.format.biBitCount) << ", " << std::fixed
              << std::setprecision(2) << 8.0 * static_cast<double>(run.frameBytes) / pixels << " bits per pixel\n";
}

void RunEncode(const CommandLine& line, ToolStreams& streams) {
  if (line.operands.empty()) throw UsageError("missing operand");
  // Works out all output names before the first encode; outputs[i] belongs to operands[i].
  const std::vector<std::string> outputs = BatchOutputs(line.operands, line.RequiredOption("output"), ".avi");
  // The workers' drivers serve every file in turn; each loads while the
  // --variant of the run is in force, so every file has it.
  EncodeBatch batch;
  RunBatch(line.operands, streams, line.Flag("quiet"),
           [&](size_t i) { EncodeOne(line, line.operands[i], outputs[i], batch, streams); });
}

// These names take a value, those in kFlags are simply present or absent. The code above asks for
// them by the same spelling.
constexpr std::array<std::string_view, 5> kOptions = {"output", "variant", "fps", "threads", "background"};
constexpr std::array<std::string_view, 4> kFlags = {"force", "quiet", "allow-gaps", "keep-unlisted"};

}  // namespace

// The fields are positional: name, usage, summary, help, options, flags and the function to run.
// An option added to the arrays needs its place in the usage and help texts too.
const Command kEncodeCommand = {
    "encode",
    "encode IN... -o OUT.avi|DIR/ [--variant truncated|packed|compressed] [--fps N] [--background RRGGBB] "
    "[--allow-gaps] [--keep-unlisted] [-t|--threads N] [-f|--force] [-q|--quiet]",
    "Compress pictures or an uncompressed AVI file into a zyuv AVI file.",
    "IN is an uncompressed AVI file (8, 16, 24 or 32-bit, BI_RGB or BI_BITFIELDS), a\n"
    "BMP picture (1, 4, 8, 16, 24 or 32-bit, BI_RGB or BI_BITFIELDS) or PNG picture,\n"
    "a folder of BMP and PNG pictures (in the order of their names, numbers by value),\n"
    "or a name with %d (or %04d) for numbered pictures, counted from 0 or 1; a number\n"
    "missing in between is an error, unless --allow-gaps takes the pictures in order.\n"
    "IN may also be a Y4M stream: a .y4m file, or - for standard input (8-bit 4:2:0,\n"
    "4:2:2 or 4:4:4; BT.601, video range unless the header says XCOLORRANGE=FULL).\n"
    "All pictures have one size, at least 4 pixels wide; the one to three columns right\n"
    "of the last group of four are not stored. Depths the driver does not take are\n"
    "converted first: 1 and 4-bit to 8-bit, 5-6-5 and 32-bit to 24-bit. Pictures with\n"
    "alpha are composed over black, or the --background colour, and that is said once.\n"
    "The sound and every other stream of an AVI input go into OUT.avi unchanged,\n"
    "interleaved as in the input.\n"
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
    "  -f, --force   replace OUT.avi if it exists, even one made by another program\n"
    "                while the run writes (an input is never replaced)\n"
    "  -q, --quiet   say nothing but errors\n"
    "\n"
    "A damaged AVI input is recovered as far as its indexes and a search for the next\n"
    "chunk allow: a lost frame repeats the frame before it, and the error says where\n"
    "the damage is and how many frames were lost (exit status 1). Frame chunks in\n"
    "'movi' that neither the index (nor, without one, the stream header's count)\n"
    "lists are reported the same way and left out, unless --keep-unlisted takes\n"
    "every frame found; frames longer than their format are encoded as the header\n"
    "says and reported the same way.\n"
    "Several inputs take -o DIR/ (each output is the input's name in DIR, with .avi)\n"
    "or a name with %n, the input's name without its extension: each file its line,\n"
    "a file that fails does not stop the others, a summary ends the run, and the exit\n"
    "status is 1 if any failed.\n"
    "An output that could pass the free space of its file system is refused before\n"
    "anything is written, with or without --force. Interrupted (Ctrl-C, SIGTERM,\n"
    "SIGHUP), the run removes the output it was writing and exits with 128 + the\n"
    "signal.\n",
    kOptions,
    kFlags,
    RunEncode,
};
