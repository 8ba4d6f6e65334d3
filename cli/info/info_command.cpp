// "info": what an AVI file holds, whether the driver takes its video, and
// any damage found.
#include <array>
#include <cstdio>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch/batch.h"
#include "cli/command.h"
#include "cli/damage/long_frames.h"
#include "cli/info/json_text.h"
#include "codec/dib_pixels.h"
#include "media/avi/avi_writer.h"
#include "media/avi/format_names.h"
#include "media/avi/riff_ids.h"
#include "media/avi/wave_format.h"
#include "media/common/bitmap_info_header.h"
#include "media/common/counted.h"
#include "media/common/tool_error.h"
#include "media/image/dib_layout.h"
#include "session/avi_input.h"
#include "session/frame_codec.h"
#include "session/variant_names.h"

namespace {

// decode's default depth.
constexpr uint16_t kDecodedBitCount = 24;

// Enough damage entries to see what is wrong; the count says the rest.
constexpr size_t kMaxDamageEntries = 10;

// One damaged place: its offset in the file and what is wrong there.
struct Damage {
  uint64_t offset;
  std::string reason;
};

// What Examine finds out about the video, gathered once so that the text and the JSON show the
// same figures. `format` points at the header the AviInput hands out, so the facts may be used
// only while that input exists; Describe keeps both in one scope.
struct VideoFacts {
  const BitmapInfoHeader* format = nullptr;
  // Empty unless both the FourCC and the bit count belong to a zyuv variant.
  std::optional<FormatVariant> variant;
  size_t keyFrames = 0;
  size_t droppedFrames = 0;
  size_t lostFrames = 0;
  // Three outcomes are possible: not accepted, accepted but not decoded (only then is `refusal`
  // filled), or both true.
  bool driverAccepts = false;
  bool driverDecodes = false;
  // Why the driver, asked to begin as decode would, cannot decode the frames.
  std::string refusal;
  std::vector<Damage> damage;
  // Counts every place found, while `damage` holds only the first kMaxDamageEntries of them.
  size_t damageCount = 0;
  // What decode writes by default: 24-bit frames, as an AVI file of them all.
  uint64_t decodedFrameBytes = 0;
  // Both decoded sizes stay 0 when the width or the height is not positive.
  uint64_t decodedFileBytes = 0;
};

// The short names are values for programs that read the JSON; the long ones explain the index to a
// person.
std::string IndexName(AviIndexKind kind, bool json) {
  switch (kind) {
    case AviIndexKind::None: return json ? "none" : "none: frames found by walking 'movi'";
    case AviIndexKind::Idx1FromMovi: return json ? "idx1" : "idx1, offsets from 'movi'";
    case AviIndexKind::Idx1Absolute: return json ? "idx1-absolute" : "idx1, offsets from the start of the file";
    case AviIndexKind::OpenDml: return json ? "opendml" : "OpenDML 'indx' with 'ix##' indexes";
  }
  return "";
}

// Asks the driver about the format first, then goes through the frame list and collects damage
// from three sources: the problems the reader noted, frames too short for their format, and frames
// that are too long. It prints nothing and treats a refusal by the driver as a finding, not as an
// error.
VideoFacts Examine(const AviInput& input) {
  VideoFacts facts;
  facts.format = &input.Format();
  FormatVariant variant;
  // `variant` has no value until VariantOfBitCount sets it, so it is read only inside this branch.
  if (IsZyuvFourcc(facts.format->biCompression) && VariantOfBitCount(facts.format->biBitCount, variant)) {
    facts.variant = variant;
  }
  CodecSession session;
  facts.driverAccepts = session.AcceptsFormat(*facts.format);
  // The query tests neither the size nor the variant, and the driver takes
  // its memory only when a sequence begins: only a begun sequence says the
  // frames can be decoded.
  if (facts.driverAccepts) {
    try {
      session.BeginDecompression(*facts.format);
      facts.driverDecodes = true;
    } catch (const FormatError& error) {
      // Kept as text for the printers: a file the driver cannot decode is still described in full.
      facts.refusal = error.what();
    }
  }

  // With 25 places found, the first 10 are stored and the count reaches 25. The first place is
  // always stored, which DamageError relies on.
  const auto addDamage = [&](uint64_t offset, std::string reason) {
    if (facts.damage.size() < kMaxDamageEntries) facts.damage.push_back({offset, std::move(reason)});
    ++facts.damageCount;
  };
  for (const AviProblem& problem : input.Contents().problems) addDamage(problem.offset, problem.reason);
  // The frame size is reckoned from 16-bit sides, so a width or height outside 1 to 65535 must not
  // reach the casts below, which would cut it to another number.
  const bool framed = facts.variant.has_value() && facts.format->biWidth > 0 && facts.format->biWidth <= 65535 &&
                      facts.format->biHeight > 0 && facts.format->biHeight <= 65535;
  // With 0 as the need, no frame can count as too short, so formats without a known variant or
  // with sides out of range skip that test.
  const uint64_t needed = framed ? FrameBytesOccupied(*facts.variant, static_cast<uint16_t>(facts.format->biWidth),
                                                      static_cast<uint16_t>(facts.format->biHeight))
                                 : 0;
  const std::vector<AviFrameChunk>& frames = input.Contents().frames;
  for (size_t i = 0; i < frames.size(); ++i) {
    // Counted apart from the tests below, so a key frame that is lost or empty is still included.
    if (frames[i].keyframe) ++facts.keyFrames;
    // Tested before the size, so a lost frame with no bytes is not counted as dropped too. An
    // empty frame in turn must be caught before the comparison with `needed`, or each dropped
    // frame would be reported as damage.
    if (frames[i].lost) {
      ++facts.lostFrames;
    } else if (frames[i].size == 0) {
      ++facts.droppedFrames;
    } else if (frames[i].size < needed) {
      addDamage(frames[i].offset, "frame " + std::to_string(i) + " holds " + Counted(frames[i].size, "byte") +
                                      ", fewer than the " + std::to_string(needed) + " of its format");
    }
  }
  const LongFrames longFrames = FindLongFrames(input.Contents());
  // All long frames share one entry at the offset of the first, so fifty of them raise damageCount
  // by 1.
  if (longFrames.count > 0) addDamage(longFrames.firstOffset, DescribeLongFrames(longFrames));
  if (facts.format->biWidth > 0 && facts.format->biHeight > 0) {
    // A DIB row is padded to 4 bytes: 322 pixels at 24 bits take 966 bytes, padded to 968, and 240
    // such rows make 232320. The height is widened so that the product is reckoned in 64 bits.
    facts.decodedFrameBytes = DibRowBytes(static_cast<uint32_t>(facts.format->biWidth), kDecodedBitCount) *
                              static_cast<uint64_t>(facts.format->biHeight);
    // Each entry of the frame list counts as a full picture here, dropped and lost ones included.
    facts.decodedFileBytes = AviFileBytes(facts.decodedFrameBytes, frames.size());
  }
  return facts;
}

// What info says of a stream beside the video: the sound format and how
// long the track is.
struct StreamFacts {
  // Empty for a stream that is not sound, and for a sound format that could not be parsed.
  std::optional<WaveFormat> sound;
  uint64_t bytes = 0;
  // The length follows from the average byte rate: 352800 bytes at 176400 bytes per second are 2
  // seconds. Without a sound format, or with a rate of 0, it is 0 and nothing is divided.
  double Seconds() const {
    return sound && sound->avgBytesPerSec != 0 ? static_cast<double>(bytes) / sound->avgBytesPerSec : 0;
  }
};

// The result has one entry per stream, in the order of contents.streams, so both printers use the
// same index for the two lists.
std::vector<StreamFacts> ExamineStreams(const AviContents& contents) {
  std::vector<StreamFacts> facts(contents.streams.size());
  for (size_t i = 0; i < contents.streams.size(); ++i) {
    if (contents.streams[i].header.fccType == kAudioStreamType)
      facts[i].sound = ParseWaveFormat(contents.streams[i].format);
  }
  // The stream number is used directly as an index, which relies on the chunk list naming only
  // streams that are in contents.streams.
  for (const AviFrameChunk& chunk : contents.chunks) facts[chunk.stream].bytes += chunk.size;
  return facts;
}

// "file", and beside a name that is not UTF-8 its bytes in hex.
std::string JsonFileName(const std::string& path) {
  // Only a fragment of an object: the caller writes the brace before it and the comma after it.
  std::string text = "\"file\": " + JsonString(path);
  if (!IsUtf8(path)) text += ",\n  \"fileHex\": \"" + HexBytes(path) + "\"";
  return text;
}

// Writes the object piece by piece, with each separator in front of the member it introduces, so
// that optional members such as "audio" and "reason" can be left out without leaving a stray
// comma. The object must end in exactly one newline, because RunInfo removes the last character
// when it builds an array.
void PrintJson(std::ostream& out, const AviInput& input, const VideoFacts& facts) {
  const AviContents& contents = input.Contents();
  const BitmapInfoHeader& format = *facts.format;
  const FrameRate rate = input.Rate();
  out << "{\n  " << JsonFileName(input.Path()) << ",\n  \"bytes\": " << input.FileSize()
      << ",\n  \"riffParts\": " << contents.riffCount << ",\n  \"streams\": [";
  const std::vector<StreamFacts> streams = ExamineStreams(contents);
  for (size_t i = 0; i < contents.streams.size(); ++i) {
    // These are the values of the stream's own header; the "video" object below takes its rate
    // from input.Rate() instead.
    const AviStreamHeader& s = contents.streams[i].header;
    out << (i == 0 ? "\n" : ",\n") << "    {\"index\": " << i << ", \"type\": " << JsonString(FourCCText(s.fccType))
        << ", \"handler\": " << JsonString(HandlerText(s.fccHandler)) << ", \"rate\": " << s.rate
        << ", \"scale\": " << s.scale << ", \"length\": " << s.length << ", \"bytes\": " << streams[i].bytes;
    if (const std::optional<WaveFormat>& sound = streams[i].sound) {
      out << ", \"audio\": {\"format\": " << JsonString(WaveFormatName(sound->formatTag))
          << ", \"formatTag\": " << sound->formatTag << ", \"channels\": " << sound->channels
          << ", \"samplesPerSec\": " << sound->samplesPerSec << ", \"bitsPerSample\": " << sound->bitsPerSample
          << ", \"seconds\": " << std::fixed << std::setprecision(3) << streams[i].Seconds() << "}";
    }
    out << "}";
  }
  // The optional is not tested here: this relies on an AviInput that was constructed having a
  // video stream.
  out << "\n  ],\n  \"video\": {\n    \"stream\": " << *contents.videoStream
      << ",\n    \"fourcc\": " << JsonString(FourCCText(format.biCompression))
      << ",\n    \"compression\": " << JsonString(CompressionText(format.biCompression))
      << ",\n    \"bitCount\": " << format.biBitCount
      << ",\n    \"variant\": " << (facts.variant ? JsonString(std::string(VariantName(*facts.variant))) : "null")
      << ",\n    \"width\": " << format.biWidth << ",\n    \"height\": " << format.biHeight
      << ",\n    \"frames\": " << input.FrameCount() << ",\n    \"keyFrames\": " << facts.keyFrames
      << ",\n    \"droppedFrames\": " << facts.droppedFrames << ",\n    \"lostFrames\": " << facts.lostFrames
      << ",\n    \"rate\": " << rate.rate << ",\n    \"scale\": " << rate.scale
      << ",\n    \"fps\": " << FrameRateText(rate)
      << "\n  },\n  \"index\": " << JsonString(IndexName(contents.index, true))
      << ",\n  \"decoded\": {\"frameBytes\": " << facts.decodedFrameBytes
      << ", \"aviBytes\": " << facts.decodedFileBytes << "}"
      << ",\n  \"driver\": {\"accepts\": " << (facts.driverAccepts ? "true" : "false")
      << ", \"decodes\": " << (facts.driverDecodes ? "true" : "false");
  // Present only when the driver accepted the format and then failed to begin; a format refused by
  // the query shows "accepts": false and no reason.
  if (!facts.refusal.empty()) out << ", \"reason\": " << JsonString(facts.refusal);
  // The count can exceed the length of the array, which stops at kMaxDamageEntries.
  out << "},\n  \"damageCount\": " << facts.damageCount << ",\n  \"damage\": [";
  for (size_t i = 0; i < facts.damage.size(); ++i) {
    out << (i == 0 ? "\n" : ",\n") << "    {\"offset\": " << facts.damage[i].offset
        << ", \"reason\": " << JsonString(facts.damage[i].reason) << "}";
  }
  out << (facts.damage.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

void PrintText(std::ostream& out, const AviInput& input, const VideoFacts& facts) {
  const AviContents& contents = input.Contents();
  const BitmapInfoHeader& format = *facts.format;
  const FrameRate rate = input.Rate();
  // The width applies only to the next item written, so just the name is padded to nine columns.
  // An empty name gives nine spaces, which lines up continuation rows under the first.
  const auto row = [&](const char* name) -> std::ostream& { return out << std::left << std::setw(9) << name; };
  row("file") << input.Path() << ", " << Counted(input.FileSize(), "byte") << ", "
              << (contents.riffCount > 1 ? "OpenDML" : "AVI 1.0") << " (" << contents.riffCount << " RIFF part"
              << (contents.riffCount == 1 ? "" : "s") << ")\n";
  const std::vector<StreamFacts> streams = ExamineStreams(contents);
  for (size_t i = 0; i < contents.streams.size(); ++i) {
    const AviStreamHeader& s = contents.streams[i].header;
    row(i == 0 ? "streams" : "") << i << ": '" << FourCCText(s.fccType) << "'";
    // A sound stream ends its row here. One whose format could not be parsed falls through to the
    // row with handler and length.
    if (const std::optional<WaveFormat>& sound = streams[i].sound) {
      out << " " << DescribeWaveFormat(*sound) << ", " << std::fixed << std::setprecision(2) << streams[i].Seconds()
          << " s (" << streams[i].bytes << " bytes)\n";
      continue;
    }
    out << " handler '" << HandlerText(s.fccHandler) << "', length " << s.length
        << (i == *contents.videoStream ? " (the video)" : " (copied by encode and decode)") << "\n";
  }
  row("video") << CompressionText(format.biCompression) << " " << format.biWidth << "x" << format.biHeight
               << ", biBitCount " << format.biBitCount;
  if (facts.variant) out << ": the " << VariantName(*facts.variant) << " variant";
  out << "\n";
  row("frames") << input.FrameCount() << ", " << Counted(facts.keyFrames, "key frame");
  if (facts.droppedFrames > 0) out << ", " << facts.droppedFrames << " dropped (empty)";
  if (facts.lostFrames > 0) out << ", " << facts.lostFrames << " lost to damage";
  // The duration is the frame count divided by the rate: 250 frames at 25/1 show as 10.00 s.
  out << ", " << FrameRateText(rate) << " frames/s (" << rate.rate << "/" << rate.scale << "), " << std::fixed
      << std::setprecision(2) << static_cast<double>(input.FrameCount()) / rate.PerSecond() << " s\n";
  row("index") << IndexName(contents.index, false) << "\n";
  row("driver");
  // The strongest result is tested first, since a format that decodes has also been accepted; in
  // the other order the second message would appear with an empty reason.
  if (facts.driverDecodes) {
    out << "accepts the format (ICDecompressQuery) and decodes it to 16-bit RGB 5-5-5\n";
  } else if (facts.driverAccepts) {
    out << "accepts the format (ICDecompressQuery) but cannot decode it: " << facts.refusal << "\n";
  } else {
    out << "does not take this format (ICDecompressQuery refuses it)";
    // The query answers only yes or no, so a cause is added only if SizeRefusal returns one.
    const std::string tooLarge = SizeRefusal(format);
    if (!tooLarge.empty()) out << ": " << tooLarge;
    out << "\n";
  }
  if (facts.decodedFrameBytes > 0) {
    row("decoded") << facts.decodedFrameBytes << " bytes a frame at " << kDecodedBitCount << " bits, "
                   << facts.decodedFileBytes << " bytes as an AVI file of " << input.FrameCount()
                   << (input.FrameCount() == 1 ? " frame\n" : " frames\n");
  }
  row("damage") << (facts.damageCount == 0 ? "none" : std::to_string(facts.damageCount) + " found") << "\n";
  for (const Damage& damage : facts.damage) row("") << "offset " << damage.offset << ": " << damage.reason << "\n";
  // With 12 places found and 10 listed, the last row reads "and 2 more".
  if (facts.damageCount > facts.damage.size()) {
    row("") << "and " << facts.damageCount - facts.damage.size() << " more\n";
  }
}

// What a file whose header cannot be made sense of still shows: its size,
// its RIFF parts and streams as far as they were read, and the damage.
struct UnreadableFile {
  std::string path;
  std::string error;  // the whole message, "<path>: <reason>"
  // The message without the path, because Describe builds a new ToolError that is given the path
  // again.
  std::string reason;
  // Empty when the file could not be opened or measured.
  std::optional<uint64_t> bytes;
  // Empty when reading the contents failed; the printers then leave out the streams and the
  // damage.
  std::optional<AviContents> contents;
};

// Called after AviInput or Examine has failed. It reads the file again at a lower level and keeps
// whatever succeeds, so it returns a result even for a file that cannot be opened.
UnreadableFile ReadWhatThereIs(const std::string& path, const std::string& error) {
  const std::string named = path + ": ";
  // For "a.avi", the message "a.avi: no header" gives the reason "no header". A message that does
  // not start with the path is kept whole.
  UnreadableFile file{path, error, error.rfind(named, 0) == 0 ? error.substr(named.size()) : error, std::nullopt,
                      std::nullopt};
  try {
    const FileSource source(path);
    // Stored before the contents are read, so that the size is still shown when ReadAviContents
    // throws.
    file.bytes = source.Size();
    file.contents = ReadAviContents(source);
    // The damage is listed beside the error: the error names the first.
    if (!file.contents->problems.empty()) {
      // The first problem found says more than the original message, so it replaces the reason,
      // and the full message is rebuilt to match it.
      file.reason = "no video stream could be read; " + DescribeProblem(file.contents->problems.front());
      file.error = ToolError(path, file.reason).what();
    }
  } catch (const std::exception&) {
    // Not a RIFF file at all, or not readable: the error says it.
  }
  return file;
}

// Shares the member names of PrintJson where the data is the same, and adds "error", which a
// program can use to tell the two kinds of object apart. Members whose data was not read are left
// out, not written as null.
void PrintUnreadableJson(std::ostream& out, const UnreadableFile& file) {
  out << "{\n  " << JsonFileName(file.path) << ",\n  \"error\": " << JsonString(file.error);
  if (file.bytes) out << ",\n  \"bytes\": " << *file.bytes;
  if (file.contents) {
    const AviContents& contents = *file.contents;
    out << ",\n  \"riffParts\": " << contents.riffCount << ",\n  \"streams\": [";
    for (size_t i = 0; i < contents.streams.size(); ++i) {
      const AviStreamHeader& s = contents.streams[i].header;
      out << (i == 0 ? "\n" : ",\n") << "    {\"index\": " << i << ", \"type\": " << JsonString(FourCCText(s.fccType))
          << ", \"handler\": " << JsonString(HandlerText(s.fccHandler)) << "}";
    }
    out << (contents.streams.empty() ? "]" : "\n  ]") << ",\n  \"damageCount\": " << contents.problems.size()
        << ",\n  \"damage\": [";
    // Cut off after kMaxDamageEntries, while "damageCount" above gives the full number.
    for (size_t i = 0; i < contents.problems.size() && i < kMaxDamageEntries; ++i) {
      out << (i == 0 ? "\n" : ",\n") << "    {\"offset\": " << contents.problems[i].offset
          << ", \"reason\": " << JsonString(contents.problems[i].reason) << "}";
    }
    out << (contents.problems.empty() ? "]" : "\n  ]");
  }
  // As in PrintJson, one final newline is required, for RunInfo to remove in an array.
  out << "\n}\n";
}

void PrintUnreadableText(std::ostream& out, const UnreadableFile& file) {
  const auto row = [&](const char* name) -> std::ostream& { return out << std::left << std::setw(9) << name; };
  row("file") << file.path;
  if (file.bytes) out << ", " << Counted(*file.bytes, "byte");
  if (file.contents) out << ", " << Counted(file.contents->riffCount, "RIFF part");
  out << "\n";
  if (file.contents) {
    const AviContents& contents = *file.contents;
    for (size_t i = 0; i < contents.streams.size(); ++i) {
      const AviStreamHeader& s = contents.streams[i].header;
      row(i == 0 ? "streams" : "") << i << ": '" << FourCCText(s.fccType) << "' handler '" << HandlerText(s.fccHandler)
                                   << "'\n";
    }
    // Said only when the contents were read and held no stream; if they could not be read at all,
    // the row is missing.
    if (contents.streams.empty()) row("streams") << "none read\n";
    for (size_t i = 0; i < contents.problems.size() && i < kMaxDamageEntries; ++i) {
      row(i == 0 ? "damage" : "") << "offset " << contents.problems[i].offset << ": " << contents.problems[i].reason
                                  << "\n";
    }
  }
  // Comes last, below everything that could still be read from the file.
  row("error") << file.error << "\n";
}

// The damage of a described file, for the error that ends its run: the
// first place, and how many more.
std::string DamageError(const VideoFacts& facts) {
  // Needs at least one stored entry, so Describe calls it only when damageCount is above 0. Three
  // places found give the first one and "(and 2 more)".
  std::string text =
      "damaged: offset " + std::to_string(facts.damage.front().offset) + ": " + facts.damage.front().reason;
  if (facts.damageCount > 1) text += " (and " + std::to_string(facts.damageCount - 1) + " more)";
  return text;
}

// One file's description, as text or as one JSON object. Throws ToolError
// once it is shown when the file is damaged or could not be described as an
// AVI file (its error is then shown instead).
void Describe(std::ostream& out, const std::string& path, bool json, const AviReadOptions& options) {
  // Holds the error until the description is complete, so that the caller has the full text in
  // `out` when the exception arrives.
  std::optional<ToolError> error;
  try {
    const AviInput input(path, options);
    // Opening and examining come before any printing, so a ToolError from either leaves `out`
    // untouched and the fallback description stands alone.
    const VideoFacts facts = Examine(input);
    if (json) {
      PrintJson(out, input, facts);
    } else {
      PrintText(out, input, facts);
    }
    // Stored, not thrown: a throw at this point would land in the catch below, and the damaged
    // file would be described a second time as unreadable.
    if (facts.damageCount > 0) error = ToolError(path, DamageError(facts));
  } catch (const ToolError& failure) {
    const UnreadableFile file = ReadWhatThereIs(path, failure.what());
    error = ToolError(path, file.reason);
    if (json) {
      PrintUnreadableJson(out, file);
    } else {
      PrintUnreadableText(out, file);
    }
  }
  if (error) throw *error;
}

void RunInfo(const CommandLine& line, ToolStreams& streams) {
  if (line.operands.empty()) throw UsageError("missing operand");
  const bool json = line.Flag("json");
  // Several files: a blank line between their texts, or one JSON array.
  const bool array = json && line.operands.size() > 1;
  // The opening bracket is written before the batch starts, and print() closes it after the last
  // file.
  if (array) streams.out << "[\n";
  // Every file is described; its damage or error is its line on stderr, and
  // standard output carries only the descriptions.
  RunBatch(line.operands, streams, true, [&](size_t i) {
    // Each file gets a stream of its own, so the alignment and precision set by one description
    // reach neither the next one nor standard output.
    std::ostringstream one;
    const auto print = [&] {
      std::string text = one.str();
      if (array) text.pop_back();  // the object's newline: the array's commas come after
      // Two files in JSON come out as "[", the first object, a comma, the second object and "]".
      // This needs the files to be handled in operand order, since the separator depends on `i`
      // alone.
      streams.out << (i == 0 ? "" : array ? ",\n" : "\n") << text;
      // Bound to the last operand and not to success, so the array is closed even when that file
      // has an error.
      if (array && i + 1 == line.operands.size()) streams.out << "\n]\n";
    };
    try {
      Describe(one, line.operands[i], json, {line.Flag("keep-unlisted")});
    } catch (const ToolError&) {
      // The description is written first and the error then passed on, so RunBatch still learns
      // that this file failed.
      print();
      throw;
    }
    print();
  });
}

// RunInfo looks these names up as text, so a name changed here has to change there and in the help
// below.
constexpr std::array<std::string_view, 2> kFlags = {"json", "keep-unlisted"};

}  // namespace

const Command kInfoCommand = {
    "info",
    "info IN.avi... [--json] [--keep-unlisted]",
    "Show what AVI files hold and whether the driver decodes their video.",
    "Prints the file's size and RIFF parts, its streams (for sound: the format,\n"
    "channels, rate, bits and length), the video stream's FourCC,\n"
    "size and zyuv variant, the frame count with key and dropped frames, the frame\n"
    "rate, the kind of index, whether the driver accepts the format (asked through\n"
    "ICDecompressQuery, as a player asks it) and, asked to begin as decode asks it,\n"
    "the reason it cannot decode it, any damage found (where reading\n"
    "stopped and why, index entries that point nowhere, frames shorter than their\n"
    "format or longer than it, frame chunks that neither the index nor the stream\n"
    "header lists, left out unless --keep-unlisted counts them), and the bytes\n"
    "decode's 24-bit output will take.\n"
    "--json prints the same as one JSON object, and for several files one JSON array\n"
    "of them. A damaged file is described, not refused, and its damage is told in one\n"
    "line on stderr; a file whose header cannot be read is shown as far as it was\n"
    "read, with the error (\"error\" in its JSON object). Either makes the exit status\n"
    "1; the other files are still shown, and with several files a last line on\n"
    "stderr names those with errors.\n",
    {},
    kFlags,
    RunInfo,
};
