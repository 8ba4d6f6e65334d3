/*
 * Describes an opened AVI file as one JSON object: what a repair would keep, the streams, the
 * video format with its frame counts, whether the driver accepts it, and the damage found.
 * FileFactsJson writes the object in a single pass from the parsed contents and asks the file's
 * session about the driver. Text taken from the file or from error messages goes through Quoted,
 * which keeps the JSON well formed. A repair that cannot be planned becomes an error entry, and
 * the other facts still follow.
 */
#include "web/wasm/file_facts.h"

#include <cstdio>
#include <optional>
#include <sstream>
#include <vector>

#include "codec/zyuv_formats.h"
#include "media/avi/format_names.h"
#include "media/avi/riff_ids.h"
#include "media/avi/wave_format.h"
#include "media/common/tool_error.h"
#include "session/other_streams.h"
#include "session/repair_plan.h"
#include "session/variant_names.h"

namespace {

// Enough damage entries to see what is wrong; the count says the rest.
constexpr size_t kMaxDamageEntries = 10;

// No default case, so a compiler can warn about a new kind; the empty string covers values outside
// the enum.
const char* IndexName(AviIndexKind kind) {
  switch (kind) {
    case AviIndexKind::None: return "none";
    case AviIndexKind::Idx1FromMovi: return "idx1";
    case AviIndexKind::Idx1Absolute: return "idx1-absolute";
    case AviIndexKind::OpenDml: return "opendml";
  }
  return "";
}

// A JSON string; bytes past ASCII pass as they are (names in UTF-8).
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes would be negative and pass for control characters without
    // this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// What repair writes of the file, in the clauses of the tool's line; or
// why it would refuse the file.
std::string RepairFacts(const AviInput& input) {
  try {
    // Inside the try because a ToolError from here or from the planning is an answer to report,
    // not a failure of the whole description.
    const OtherStreams others(input);
    const RepairCounts counts = PlanRepair(input, others).counts;
    return "{\"found\": " + Quoted(DescribeFound(input.Contents())) + ", \"holds\": " + Quoted(DescribeRepair(counts)) +
           ", \"lacks\": " + Quoted(DescribeLoss(counts)) + "}";
  } catch (const ToolError& error) {
    return "{\"error\": " + Quoted(error.what()) + "}";
  }
}

}  // namespace

// Needs an input with a video stream, since contents.videoStream is dereferenced below.
std::string FileFactsJson(OpenedFile& file) {
  const AviInput& input = file.Input();
  const AviContents& contents = input.Contents();
  const BitmapInfoHeader& format = input.Format();
  std::ostringstream out;
  out << "{\"repair\": " << RepairFacts(input) << ", \"bytes\": " << input.FileSize()
      << ", \"riffParts\": " << contents.riffCount << ", \"index\": " << Quoted(IndexName(contents.index))
      << ", \"streams\": [";
  std::vector<uint64_t> streamBytes(contents.streams.size(), 0);
  // Adds up the chunks per stream, as playing time is worked out from bytes; chunk.stream must be
  // a valid index into contents.streams.
  for (const AviFrameChunk& chunk : contents.chunks) streamBytes[chunk.stream] += chunk.size;
  for (size_t i = 0; i < contents.streams.size(); ++i) {
    const AviStreamHeader& s = contents.streams[i].header;
    out << (i == 0 ? "" : ", ") << "{\"index\": " << i << ", \"type\": " << Quoted(FourCCText(s.fccType))
        << ", \"handler\": " << Quoted(HandlerText(s.fccHandler));
    // Stays empty for other stream types and for a format block that does not parse; the stream is
    // then listed without "audio".
    const std::optional<WaveFormat> sound =
        s.fccType == kAudioStreamType ? ParseWaveFormat(contents.streams[i].format) : std::nullopt;
    if (sound) {
      // 1764000 bytes at 176400 a second give 10 seconds. A rate of 0 yields 0, because a division
      // would print inf or nan, which JSON does not allow.
      const double seconds =
          sound->avgBytesPerSec != 0 ? static_cast<double>(streamBytes[i]) / sound->avgBytesPerSec : 0;
      out << ", \"audio\": {\"format\": " << Quoted(WaveFormatName(sound->formatTag))
          << ", \"formatTag\": " << sound->formatTag << ", \"channels\": " << sound->channels
          << ", \"samplesPerSec\": " << sound->samplesPerSec << ", \"bitsPerSample\": " << sound->bitsPerSample
          << ", \"seconds\": " << seconds << "}";
    }
    out << "}";
  }
  size_t keyFrames = 0, droppedFrames = 0, lostFrames = 0;
  for (const AviFrameChunk& frame : contents.frames) {
    keyFrames += frame.keyframe ? 1 : 0;
    lostFrames += frame.lost ? 1 : 0;
    // An empty frame counts as dropped unless it is marked lost, so no frame is in both counts.
    // Key frames are counted independently of either.
    droppedFrames += !frame.lost && frame.size == 0 ? 1 : 0;
  }
  // Holds a value only once VariantOfBitCount has succeeded, so it is read below only when `zyuv`
  // is true; otherwise "variant" is a JSON null.
  FormatVariant variant;
  const bool zyuv = IsZyuvFourcc(format.biCompression) && VariantOfBitCount(format.biBitCount, variant);
  const FrameRate rate = input.Rate();
  // Width and height go out as the header has them, so a negative height keeps its sign.
  out << "], \"video\": {\"stream\": " << *contents.videoStream
      << ", \"fourcc\": " << Quoted(FourCCText(format.biCompression))
      << ", \"compression\": " << Quoted(CompressionText(format.biCompression))
      << ", \"bitCount\": " << format.biBitCount
      << ", \"variant\": " << (zyuv ? Quoted(std::string(VariantName(variant))) : "null")
      << ", \"width\": " << format.biWidth << ", \"height\": " << format.biHeight
      << ", \"frames\": " << input.FrameCount() << ", \"keyFrames\": " << keyFrames
      << ", \"droppedFrames\": " << droppedFrames << ", \"lostFrames\": " << lostFrames << ", \"rate\": " << rate.rate
      << ", \"scale\": " << rate.scale
      << "}, \"driver\": {\"accepts\": " << (file.Session().AcceptsFormat(format) ? "true" : "false")
      << "}, \"damageCount\": " << contents.problems.size() << ", \"damage\": [";
  // With 25 problems "damageCount" says 25 while "damage" lists the first 10.
  for (size_t i = 0; i < contents.problems.size() && i < kMaxDamageEntries; ++i) {
    out << (i == 0 ? "" : ", ") << "{\"offset\": " << contents.problems[i].offset
        << ", \"reason\": " << Quoted(contents.problems[i].reason) << "}";
  }
  out << "], \"damageSummary\": " << Quoted(file.DamageSummary()) << "}";
  return out.str();
}
