// "decode": a zyuv AVI file into an uncompressed AVI file or pictures,
// every frame through the driver.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "cli/batch/batch.h"
#include "cli/command.h"
#include "cli/damage/damage_summary.h"
#include "cli/damage/long_frames.h"
#include "cli/decode/decode_frames.h"
#include "cli/decode/streamed_decode.h"
#include "cli/decode/video_stream_output.h"
#include "cli/files/file_pattern.h"
#include "cli/files/output_rules.h"
#include "codec/dib_pixels.h"
#include "media/avi/avi_writer.h"
#include "media/avi/riff_ids.h"
#include "media/common/counted.h"
#include "media/common/file_io.h"
#include "media/common/tool_error.h"
#include "media/image/picture_files.h"
#include "session/avi_input.h"
#include "session/decoded_stream.h"
#include "session/frame_codec.h"
#include "session/other_streams.h"
#include "session/variant_names.h"

namespace {

constexpr char kStandardInputName[] = "standard input";

// Avi puts every frame in one file, Picture writes a single chosen frame, Pattern one file per
// frame, and Stream sends frames in order to a file or standard output.
enum class OutputKind { Avi, Picture, Pattern, Stream };

// What ParseOutput makes of -o and its related options. `stream` is set exactly when the kind is
// Stream, and `pattern` is always set for Pattern. A stream keeps the default depth and png, which
// makes Widens true for it.
struct DecodeOutput {
  OutputKind kind = OutputKind::Avi;
  std::string path;
  std::optional<FilePattern> pattern;
  uint16_t depth = 24;
  bool png = false;
  std::optional<VideoStreamChoice> stream;
};

// Decides the kind of output from its name and options, touching no file. The stream choice is
// tried first and returns early; the other kinds are told apart by extension and by whether the
// name has a number field.
DecodeOutput ParseOutput(const CommandLine& line, const std::string& path) {
  DecodeOutput output;
  output.path = path;
  output.stream = ParseVideoStreamChoice(output.path, line);
  if (output.stream) {
    if (line.Option("frame")) throw UsageError("--frame picks the frame for a .bmp or .png output");
    output.kind = OutputKind::Stream;
    return output;
  }
  output.pattern = ParseFilePattern(output.path);
  const std::optional<std::string> depth = line.Option("depth");
  if (depth && *depth != "16" && *depth != "24") throw UsageError("--depth takes 16 or 24, not '" + *depth + "'");
  // Only "16" and "24" get this far, so stoi cannot fail and the cast loses nothing.
  if (depth) output.depth = static_cast<uint16_t>(std::stoi(*depth));
  // For a numbered name the extension is looked for in the text after the number field:
  // "shot%04d.png" is judged by ".png".
  const std::string name = output.pattern ? output.pattern->after : output.path;
  output.png = HasExtension(name, ".png");
  // A numbered .avi name is not accepted here and ends in the error below, since an AVI file
  // already holds every frame.
  if (HasExtension(name, ".avi") && !output.pattern) {
    output.kind = OutputKind::Avi;
  } else if (output.png || HasExtension(name, ".bmp")) {
    output.kind = output.pattern ? OutputKind::Pattern : OutputKind::Picture;
  } else {
    throw UsageError(
        "OUT is a .avi file, a .bmp or .png picture, a name with %d for every frame, a .y4m file or -, not '" +
        output.path + "'");
  }
  if (line.Option("frame") && output.kind != OutputKind::Picture) {
    throw UsageError("--frame picks the frame for a .bmp or .png output");
  }
  if (output.png && output.depth == 16)
    throw UsageError("--depth 16 is for .avi and .bmp outputs; PNG has 8-bit channels");
  return output;
}

// The driver's own picture is kept at 16 bits, else widened to 24 (a PNG
// file widens by itself).
bool Widens(const DecodeOutput& output) { return output.depth == 24 && !output.png; }

// Must agree with the DecodedPicture that DecodeOne asks DecodeFrames for; both go by Widens, so
// the bitmap chosen here is the one requested.
const Bitmap& StoredPicture(const DecodeOutput& output, const DecodeSlot& slot) {
  return Widens(output) ? slot.widened : slot.decoded;
}

// The bytes the output will take when `count` frames are written; an AVI
// file also holds the other streams, at most what the input holds besides
// its video.
uint64_t OutputBytes(const DecodeOutput& output, const AviInput& input, size_t count) {
  const BitmapInfoHeader& format = input.Format();
  // A negative size counts as 0, as the cast alone would turn -1 into 4294967295.
  const auto width = static_cast<uint32_t>(std::max<int32_t>(format.biWidth, 0));
  const auto height = static_cast<uint32_t>(std::max<int32_t>(format.biHeight, 0));
  const uint16_t bitCount = output.png ? 24 : output.depth;
  // Streams are estimated with the bound for picture files as well, `count` times over.
  if (output.kind != OutputKind::Avi) return PictureFileBytesAtMost(width, height, bitCount) * count;
  uint64_t videoBytes = 0;
  for (const AviFrameChunk& chunk : input.Contents().frames) videoBytes += chunk.size;
  // An input of 1000 bytes whose frames take 900 leaves 100 for other streams. Where the chunk
  // sizes add up to more than the file, the result is 0 instead of a wrapped huge number.
  const uint64_t otherBytes = input.FileSize() > videoBytes ? input.FileSize() - videoBytes : 0;
  return AviFileBytes(DibRowBytes(width, bitCount) * height, count) + otherBytes;
}

// "decode -": an AVI file from standard input, decoded as it arrives into a
// stream for the next program; what needs the whole file says so.
void DecodeStandardInput(const CommandLine& line, const DecodeOutput& output, bool sound, CodecSessionPool& pool,
                         ToolStreams& streams) {
  // The message names the first cause that applies: --frame, then --audio, then the kind of
  // output. A stream output with --frame never gets here, because ParseOutput has refused it.
  if (!output.stream || sound) {
    throw UsageError(std::string(line.Option("frame") ? "--frame N"
                                 : sound              ? "--audio"
                                                      : "an AVI or picture output") +
                     " needs IN as a file: standard input is read once, as it comes, into a Y4M or raw stream "
                     "(-o -, OUT.y4m, OUT.rgb)");
  }
  if (streams.in == nullptr) throw ToolError(kStandardInputName, "there is none to read");
  // The list of inputs is empty because standard input has no path that the output could clash
  // with.
  if (output.path != kStandardStream) CheckOutput(output.path, {}, line.Flag("force"));
  StreamedAvi avi(*streams.in, kStandardInputName);
  const BitmapInfoHeader& format = avi.Headers().videoFormat.header;
  const std::string tooLarge = SizeRefusal(format);
  // Comes before the sizes are cast to unsigned and before the writer is made from them.
  if (!tooLarge.empty()) throw ToolError(kStandardInputName, tooLarge);
  VideoStreamWriter stream(
      output.path, streams.out, *output.stream, static_cast<uint32_t>(format.biWidth),
      static_cast<uint32_t>(format.biHeight),
      VideoRate(avi.Headers().streams[*avi.Headers().videoStream].header, avi.Headers().mainHeader));
  // `finish` turns the widened picture into bytes in the slot and `onFrame` writes them out, the
  // same division of work as in DecodeOne.
  const auto finish = [&](size_t, DecodeSlot& slot) { stream.FrameBytes(slot.widened, slot.file); };
  size_t written = 0;
  const auto onFrame = [&](size_t, DecodeSlot& slot) {
    stream.Write(slot.file);
    ++written;
  };
  const bool quiet = line.Flag("quiet");
  // How many frames will come is not known while the stream is still being read, so the line has
  // no total.
  ProgressLine progress(streams.err, streams.errIsTerminal && !quiet, "decoding " + std::string(kStandardInputName),
                        ProgressLine::kUnknownTotal);
  const auto lostStreams = [&] {
    // One of the streams is the video itself: an input with 3 streams has 2 to report, and one
    // with only video reports nothing.
    const size_t others = avi.Headers().streams.size() - 1;
    if (others == 0) return;
    streams.err << "vavirave: " << kStandardInputName << ": " << Counted(others, "stream")
                << " beside the video not kept: " << stream.Name() << " holds pictures only\n";
  };
  try {
    DecodeStreamedFrames(avi, ThreadsOption(line), finish, onFrame, progress, pool);
  } catch (const DamagedFrame& damage) {
    // With no frame written there is nothing to keep, so the damage is passed on unchanged.
    if (written == 0) throw;
    // The output is finished before the error is thrown, so the frames ahead of the damage stay in
    // a complete stream.
    stream.Finish();
    lostStreams();
    throw ToolError(damage.file, damage.reason + "; the " + Counted(written, "frame") + " before it " +
                                     (written == 1 ? "is" : "are") + " in " + stream.Name());
  }
  // Only the end of the input shows that it held no frames, so this cannot be checked earlier as
  // DecodeOne does for a file.
  if (written == 0) throw ToolError(kStandardInputName, "video stream has no frames");
  stream.Finish();
  lostStreams();
  if (quiet) return;
  std::ostream& report = output.path == kStandardStream ? streams.err : streams.out;
  report << stream.Name() << ": " << Counted(written, "frame") << " of " << format.biWidth << "x" << format.biHeight
         << " from a " << VariantNameOfBitCount(format.biBitCount) << " stream on standard input, 24-bit\n";
}

// Decodes one input into one output. Everything that can be refused beforehand is checked first,
// then DecodeFrames runs with `finish` and `onFrame`, and last the output is closed and reported.
// Damage ends in a ToolError even when the output was written in full, which is how RunBatch
// learns to count the file as failed.
void DecodeOne(const CommandLine& line, const std::string& inputPath, const std::string& outputPath,
               const std::optional<std::string>& soundPath, CodecSessionPool& pool, ToolStreams& streams) {
  const DecodeOutput output = ParseOutput(line, outputPath);
  const unsigned threads = ThreadsOption(line);
  const bool quiet = line.Flag("quiet");
  const bool force = line.Flag("force");
  const std::optional<std::string> frameOption = line.Option("frame");
  // The whole 32-bit range is accepted here because the number of frames is not known until the
  // input is open; the real limit is tested below.
  const uint32_t pickedFrame = frameOption ? ParseNumberOption("frame", *frameOption, 0, UINT32_MAX) : 0;

  // Tested before the input is opened, for files and standard input alike.
  if (output.path == kStandardStream && streams.outIsTerminal) {
    throw UsageError("-o - writes video, which a terminal cannot show: pipe it to a program or redirect it");
  }
  if (inputPath == kStandardStream) return DecodeStandardInput(line, output, soundPath.has_value(), pool, streams);
  const AviInput input(inputPath, {line.Flag("keep-unlisted")});
  const size_t frames = input.FrameCount();
  if (frames == 0)
    throw ToolError(inputPath,
                    input.Contents().problems.empty() ? "video stream has no frames" : DamageSummary(input.Contents()));
  size_t first = 0;
  size_t count = frames;
  if (output.kind == OutputKind::Picture) {
    // Frames count from 0, so a file of 10 takes 0 to 9. Without this test, `first` could lie past
    // the last frame.
    if (pickedFrame >= frames) {
      throw ToolError(inputPath, "has " + Counted(frames, "frame") + "; --frame takes " +
                                     (frames == 1 ? "0 only" : "0 to " + std::to_string(frames - 1)));
    }
    first = pickedFrame;
    // Narrowing the count here also narrows the space estimate and the progress total to the one
    // picture.
    count = 1;
  }
  const std::vector<std::string> inputs = {inputPath};
  if (output.kind == OutputKind::Pattern) {
    // Every name is checked before the first is written, so a conflict at frame 500 is found while
    // no picture has been made.
    for (size_t i = 0; i < frames; ++i) CheckOutput(PatternFileName(*output.pattern, i), inputs, force);
  } else if (output.path != kStandardStream) {
    // Passing the input path lets the check refuse an output that would replace the file being
    // read.
    CheckOutput(output.path, inputs, force);
  }
  if (soundPath) {
    if (!HasExtension(*soundPath, ".wav")) throw UsageError("--audio writes a .wav file, not '" + *soundPath + "'");
    CheckOutput(*soundPath, inputs, force);
    // The sound is written after the frames: a FIFO is refused before them.
    ExpectGoingBack(*soundPath);
  }
  // A size the driver refuses is the reason to give, before any about space.
  const std::string tooLarge = SizeRefusal(input.Format());
  if (!tooLarge.empty()) throw ToolError(inputPath, tooLarge);
  // Standard output has no free space to measure.
  if (output.path != kStandardStream) CheckFreeSpace(output.path, OutputBytes(output, input, count));

  const std::string destination = output.path == kStandardStream ? kStandardOutputName : output.path;
  // An AVI output keeps the other streams beside the frames; pictures
  // cannot, and what they lose is said once the frames are written.
  OtherStreams others(input);
  // Asked before either writer is made, so a useless --audio leaves no started output.
  if (soundPath && !others.HasSound()) throw ToolError(inputPath, "has no audio stream for --audio");
  // Called after a full decode and after one cut short by damage, so both save the sound and name
  // the lost streams. The note ignores --quiet because it tells of data left out.
  const auto finishSound = [&] {
    if (soundPath) others.WriteSound(*soundPath);
    // An AVI output carries the other streams, so it has no loss to report; for the rest, Lost is
    // told whether the sound went to a WAV file.
    const std::string lost = output.kind == OutputKind::Avi ? "" : others.Lost(soundPath.has_value());
    if (!lost.empty()) {
      streams.err << "vavirave: " << inputPath << ": " << lost << " not kept: " << destination << " holds pictures only"
                  << (soundPath ? "" : " (--audio OUT.wav writes the sound)") << "\n";
    }
  };
  // At most one of `writer` and `stream` is filled. Both stay empty for pictures, which open and
  // write their files frame by frame.
  std::optional<AviWriter> writer;
  if (output.kind == OutputKind::Avi) {
    AviWriterSettings settings = DecodedStream(input, output.depth);
    // The writer is given the other streams when it is made, before any of their chunks are
    // written among the frames.
    settings.otherStreams = others.Streams();
    writer.emplace(output.path, settings);
  }
  std::optional<VideoStreamWriter> stream;
  if (output.kind == OutputKind::Stream) {
    stream.emplace(output.path, streams.out, *output.stream, static_cast<uint32_t>(input.Format().biWidth),
                   static_cast<uint32_t>(input.Format().biHeight), input.Rate());
  }
  // "00db" is the AVI chunk id of an uncompressed frame in stream 0, so the video is the first
  // stream of the output.
  const uint32_t chunkId = StreamChunkId(0, 'd', 'b');
  // The costly work (widening, making picture files) runs on the workers;
  // files are written in frame order, so that damage leaves exactly the
  // frames before it.
  const auto finish = [&](size_t frame, DecodeSlot& slot) {
    // Only numbered pictures are prepared here. A single picture is left to WritePicture in
    // `onFrame`, as there is just one to make.
    if (output.kind == OutputKind::Pattern) {
      slot.file = PictureFileBytes(PatternFileName(*output.pattern, frame), StoredPicture(output, slot));
    }
    if (stream) stream->FrameBytes(slot.widened, slot.file);
  };
  size_t written = 0;
  const auto onFrame = [&](size_t frame, DecodeSlot& slot) {
    switch (output.kind) {
      case OutputKind::Avi:
        // Chunks of other streams that belong ahead of this frame have to go first, which keeps
        // the interleaving of the input.
        others.WriteBefore(frame, *writer);
        writer->WriteFrame(StoredPicture(output, slot).pixels, chunkId, true);
        break;
      case OutputKind::Picture: WritePicture(output.path, StoredPicture(output, slot)); break;
      // The bytes were made in `finish` under the same name and frame number, so only the writing
      // is left for this step.
      case OutputKind::Pattern: WriteFileAtomically(PatternFileName(*output.pattern, frame), slot.file); break;
      case OutputKind::Stream: stream->Write(slot.file); break;
    }
    // Counted after the write, so a frame whose write throws is not claimed by the messages below.
    ++written;
  };
  // In a batch this reads "file 2 of 5, decoding a.avi"; for one input batchPlace is empty and the
  // line begins with "decoding".
  ProgressLine progress(streams.err, streams.errIsTerminal && !quiet, streams.batchPlace + "decoding " + inputPath,
                        count);
  try {
    // Widened24 is requested for streams too, since FrameBytes reads slot.widened.
    DecodeFrames(input, threads, first, count, Widens(output) ? DecodedPicture::Widened24 : DecodedPicture::Driver16,
                 finish, onFrame, progress, pool);
  } catch (const DamagedFrame& damage) {
    // Without a written frame the original error goes on as it is, and no output is finished.
    if (written == 0) throw;
    // The file is closed at the damage, without WriteRest, and remains a finished AVI of the
    // frames that came before.
    if (writer) writer->Finish();
    if (stream) stream->Finish();
    finishSound();
    throw ToolError(damage.file, damage.reason + "; the " + Counted(written, "frame") + " before it " +
                                     (written == 1 ? "is" : "are") + " in " + destination);
  }
  if (writer) {
    // Chunks that follow the last frame, such as the end of the sound, must be added before Finish
    // closes the file.
    others.WriteRest(*writer);
    writer->Finish();
  }
  if (stream) stream->Finish();
  finishSound();
  // Damage found while reading the input does not stop the decode. It is thrown here, once the
  // output is complete, so the user keeps the frames and still gets an error.
  const std::string damage = DamageSummary(input.Contents());
  if (!damage.empty()) {
    throw ToolError(inputPath, damage + "; " + Counted(written, "frame") + " written to " + destination);
  }
  // Reached only when no other damage was found, so a file gives one error at a time and
  // DamageSummary has priority.
  const LongFrames longFrames = FindLongFrames(input.Contents());
  if (longFrames.count > 0) {
    throw ToolError(inputPath, DescribeLongFrames(longFrames) + "; the " + std::to_string(written) +
                                   " frames, decoded as the header says, are in " + output.path);
  }
  // Comes after the damage checks, so --quiet drops the report but none of the errors.
  if (quiet) return;
  // Standard output carries the frames: the report goes to stderr.
  std::ostream& report = output.path == kStandardStream ? streams.err : streams.out;
  // PNG pictures and streams are always reported as 24-bit; other outputs give their --depth.
  report << destination << ": " << Counted(written, "frame") << " of " << input.Format().biWidth << "x"
         << input.Format().biHeight << " from a " << VariantNameOfBitCount(input.Format().biBitCount) << " stream, "
         << (output.png || stream ? 24 : output.depth) << "-bit\n";
}

// Names every output before the first file is decoded, so a bad -o or --audio stops the whole
// command early. `outputs` and `sounds` follow the order of the operands, which lets one index
// select all three.
void RunDecode(const CommandLine& line, ToolStreams& streams) {
  if (line.operands.empty()) throw UsageError("missing operand");
  // The extension matters only for a folder: clips/a.avi with -o out/ gives out/a.avi, while a
  // name with %n brings its own.
  const std::vector<std::string> outputs = BatchOutputs(line.operands, line.RequiredOption("output"), ".avi");
  const std::optional<std::string> audio = line.Option("audio");
  const std::vector<std::string> sounds =
      audio ? BatchOutputs(line.operands, *audio, ".wav") : std::vector<std::string>{};
  // The workers' drivers serve every file in turn.
  CodecSessionPool pool;
  // The pool is declared outside the batch and lent to each DecodeOne by reference, so it has to
  // outlive this call.
  RunBatch(line.operands, streams, line.Flag("quiet"), [&](size_t i) {
    // `sounds` is empty without --audio, so it is indexed only when the option was given.
    DecodeOne(line, line.operands[i], outputs[i], audio ? std::optional(sounds[i]) : std::nullopt, pool, streams);
  });
}

// An option must be listed here to be accepted, and being listed makes it take a value. "format"
// and "chroma" are not read by name in the functions above; ParseVideoStreamChoice is handed the
// whole command line. The array size has to change with the list, as too large a number would
// leave empty names at the end.
constexpr std::array<std::string_view, 7> kOptions = {"output", "depth",  "frame", "threads",
                                                      "format", "chroma", "audio"};
// These take no value: "--force=1" is refused, and a word after "--force" is read as an operand or
// the next option.
constexpr std::array<std::string_view, 3> kFlags = {"force", "quiet", "keep-unlisted"};

}  // namespace

// The values follow the order of Command's fields. The spans refer to kOptions and kFlags, which
// live as long as the program. The help text is separate from those lists, so a new option has to
// be added in both places.
const Command kDecodeCommand = {
    "decode",
    "decode IN.avi... -o OUT [--format y4m|bgr24|rgb24] [--chroma 420|444] [--depth 16|24] [--frame N] "
    "[--audio OUT.wav] [--keep-unlisted] [-t|--threads N] [-f|--force] [-q|--quiet]",
    "Decompress a zyuv (or ZUDA) AVI file into an uncompressed AVI file or pictures.",
    "Every frame goes through the driver, which decodes it to 16-bit RGB 5-5-5. OUT is\n"
    "  OUT.avi       an uncompressed AVI file of every frame: 24-bit BI_RGB, which every\n"
    "                player reads, or with --depth 16 the driver's own 16-bit output\n"
    "  OUT.bmp       one frame (--frame N, from 0; the first by default), 24-bit or\n"
    "                with --depth 16 16-bit; OUT.png: the same as a PNG picture\n"
    "  NAME%d.png    every frame, numbered from 0 (%04d pads to four digits); .bmp too\n"
    "  OUT.y4m, -    a Y4M stream of every frame, to a file or with - to standard\n"
    "                output, for the next program of a pipeline: 4:2:0 (C420jpeg), which\n"
    "                every encoder takes, or with --chroma 444 the exact colour; BT.601\n"
    "                in video range (XCOLORRANGE=LIMITED), the frame rate of the file,\n"
    "                square pixels\n"
    "  --format F    y4m (the default), or raw frames: bgr24 or rgb24 (3 bytes a pixel,\n"
    "                top row first; .bgr and .rgb names choose them too)\n"
    "5-bit channels widen to 8 bits by repeating their top bits (v << 3 | v >> 2).\n"
    "\n"
    "Sound and every other stream of IN go into OUT.avi unchanged, interleaved as in\n"
    "IN. Pictures and streams hold no sound: a stream they lose is named on stderr\n"
    "(even with --quiet), and --audio OUT.wav writes the first sound track as a WAV\n"
    "file.\n"
    "\n"
    "  -t, --threads N  workers, each with its own copy of the driver (default: the\n"
    "                processors this process may run on); the output is the same for\n"
    "                any number\n"
    "  -f, --force   replace outputs that exist, even one made by another program\n"
    "                while the run writes (an input is never replaced)\n"
    "  -q, --quiet   say nothing but errors (the report of a decode to standard output\n"
    "                goes to stderr)\n"
    "\n"
    "An empty (dropped) frame shows the frame before it. A damaged file is recovered\n"
    "as far as its indexes and a search for the next chunk allow: a lost frame shows\n"
    "the frame before it, and the error says where the damage is and how many frames\n"
    "were lost (exit status 1). Frames longer than their format are decoded as\n"
    "the header says and reported the same way, and so are frame chunks in 'movi'\n"
    "that neither the index (nor, without one, the stream header's count) lists:\n"
    "they are left out, unless --keep-unlisted takes every frame found.\n"
    "Several inputs take -o DIR/ (each output is the input's name in DIR, with .avi)\n"
    "or a name with %n, the input's name without its extension (-o out/%n.y4m,\n"
    "-o out/%n-%04d.png; --audio takes %n too): each file its line, a file that fails\n"
    "does not stop the others, a summary ends the run, and the exit status is 1 if\n"
    "any failed. An output that would not fit the\n"
    "free space of its file system is refused before anything is written, with or\n"
    "without --force. Interrupted (Ctrl-C, SIGTERM, SIGHUP), the run removes the\n"
    "output it was writing and exits with 128 + the signal.\n",
    kOptions,
    kFlags,
    RunDecode,
};
