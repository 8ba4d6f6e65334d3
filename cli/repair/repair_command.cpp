// "repair": a damaged AVI file rewritten whole, without decoding: what the
// reader recovered, copied byte for byte, with headers and indexes anew.
#include <array>
#include <optional>
#include <string>

#include "cli/batch/batch.h"
#include "cli/command.h"
#include "cli/files/output_rules.h"
#include "cli/progress/progress_line.h"
#include "media/avi/avi_writer.h"
#include "media/common/file_io.h"
#include "media/common/tool_error.h"
#include "session/avi_input.h"
#include "session/other_streams.h"
#include "session/repair_plan.h"

namespace {

struct RepairOptions {
  AviReadOptions read;
  bool dryRun = false;
  bool force = false;
  bool quiet = false;
};

// Plans the whole repair from the input before anything is written, so that a dry run and a real
// run word their results from the same counts. A loss is reported by throwing, even under --quiet;
// a repair without loss prints its line on out.
void RepairOne(const std::string& inputPath, const std::string& outputPath, const RepairOptions& options,
               ToolStreams& streams) {
  if (!HasExtension(outputPath, ".avi"))
    throw UsageError("the output of repair is an AVI file, not '" + outputPath + "'");
  const AviInput input(inputPath, options.read);
  OtherStreams others(input);
  const RepairPlan plan = PlanRepair(input, others);
  // A dry run leaves the output alone, so an existing file there is no obstacle to it.
  if (!options.dryRun) CheckOutput(outputPath, {inputPath}, options.force);
  const std::string found = DescribeFound(input.Contents());
  const std::string held = DescribeRepair(plan.counts);
  const std::string loss = DescribeLoss(plan.counts, "--keep-unlisted takes them");
  if (options.dryRun) {
    const std::string line = "would write " + outputPath + ": " + held + "; " + found;
    // The same status as the real run would give: a dry run that foresees a loss fails too.
    if (!loss.empty()) throw ToolError(inputPath, line + "; it would lack " + loss);
    if (!options.quiet) streams.out << inputPath << ": " << line << "\n";
    return;
  }
  // Needs the size from the plan, and comes before the writer is constructed, so that a full disk
  // is noticed before the copying starts.
  CheckFreeSpace(outputPath, plan.counts.outputBytes);
  AviWriter writer(outputPath, plan.settings);
  ProgressLine progress(streams.err, streams.errIsTerminal && !options.quiet,
                        streams.batchPlace + "repairing " + inputPath, input.FrameCount());
  // Step returns true when the copy is complete, so progress is updated only between steps and not
  // after the last one.
  RepairWriter copy(input, others, writer);
  while (!copy.Step(1)) progress.Update(copy.Done());
  // The output is finished before any result is reported. If this or a step throws, the destructor
  // of progress wipes the line instead of Done.
  writer.Finish();
  progress.Done();
  const std::string line = outputPath + ": " + held + " from " + inputPath + " (" + found + ")";
  // Thrown only after Finish: the file with its gaps is complete on disk when the error is raised,
  // and the message names both what it holds and what it lacks.
  if (!loss.empty()) throw ToolError(inputPath, found + "; " + outputPath + " holds " + held + ", and lacks " + loss);
  if (!options.quiet) streams.out << line << "\n";
}

// Reads the options once for all inputs, then hands RunBatch a callback that repairs input i into
// output i. The callback holds references to locals of this function, so it must not outlive the
// RunBatch call.
void RunRepair(const CommandLine& line, ToolStreams& streams) {
  if (line.operands.empty()) throw UsageError("missing operand");
  RepairOptions options;
  options.read = {line.Flag("keep-unlisted")};
  options.dryRun = line.Flag("dry-run");
  options.force = line.Flag("force");
  options.quiet = line.Flag("quiet");
  // The output names are settled for the whole batch before the first file is repaired; outputs[i]
  // belongs to operands[i].
  const std::vector<std::string> outputs = BatchOutputs(line.operands, line.RequiredOption("output"), ".avi");
  RunBatch(line.operands, streams, options.quiet,
           [&](size_t i) { RepairOne(line.operands[i], outputs[i], options, streams); });
}

// Names without their dashes, as the parser gets them from RunTool. A new flag needs its entry
// here, its reading in RunRepair and its line in the help text below.
constexpr std::array<std::string_view, 1> kOptions = {"output"};
constexpr std::array<std::string_view, 4> kFlags = {"dry-run", "keep-unlisted", "force", "quiet"};

}  // namespace

// The members are set by position. FindCommand matches the name, the command list shows usage and
// summary, --help adds the details, and a UsageError thrown during the run is followed by the
// usage.
const Command kRepairCommand = {
    "repair",
    "repair IN.avi... -o OUT.avi|DIR/ [--dry-run] [--keep-unlisted] [-f|--force] [-q|--quiet]",
    "Rewrite a damaged AVI file whole, without decoding or re-encoding a frame.",
    "Every frame and every chunk of sound and other streams that the reader recovers\n"
    "(as decode and info read the file) is copied byte for byte, in the input's\n"
    "order; the headers, sizes, frame counts, the 'idx1' index and, past 1 GB, the\n"
    "OpenDML indexes are written anew. A lost frame becomes a dropped frame (an empty\n"
    "chunk, as capture programs write one), so that every frame after it keeps its\n"
    "time; lost PCM sound becomes silence of its length. The line printed says what\n"
    "was found and what was written; when the output lacks anything (lost frames,\n"
    "lost sound, frames the headers announce but the file no longer holds), the line\n"
    "is an error and the exit status is 1, the output still written.\n"
    "\n"
    "Several inputs take -o DIR/ (each output is the input's name in DIR, made if\n"
    "needed) or a name with %n, the input's name without its extension\n"
    "(-o fixed/%n-repaired.avi). Each file gets its line, a file that fails does not\n"
    "stop the others, a summary ends the run, and the exit status is 1 if any file\n"
    "had an error.\n"
    "\n"
    "  --dry-run     say what repair would write, and write nothing\n"
    "  --keep-unlisted  take the frame chunks in 'movi' that neither the index nor\n"
    "                the stream header's count lists, as decode takes them\n"
    "  -f, --force   replace outputs that exist (an input is never replaced)\n"
    "  -q, --quiet   say nothing but errors\n",
    kOptions,
    kFlags,
    RunRepair,
};
