/*
 * Finds the headers, the video format and the frames of an AVI file and returns them as an
 * AviContents, without loading the frame data. AviParser walks the RIFF parts and their lists,
 * collects the video chunks of 'movi' in file order, and applies an index last, to set keyframe
 * flags. Frames thus come from the chunks themselves, and a damaged index costs no frame. Damage
 * is added to the list of problems, and what was found before it is kept; the parser throws
 * FormatError when the file does not start as an AVI file.
 */
#include "avi/avi_reader.h"
#include "common/counted.h"

#include <algorithm>
#include <array>

#include "avi/riff_ids.h"
#include "common/little_endian.h"
#include "common/tool_error.h"

namespace {

// The part of a colour table worth keeping: 256 entries of 4 bytes.
constexpr uint32_t kMaxColourTableBytes = 1024;

// Positions are 64-bit, so adding a 32-bit size to one inside the file cannot wrap. A chunk at 100
// with size 5 has its data from 108 to 113, and the next chunk starts at 114.
struct ChunkHeader {
  uint64_t position = 0;  // of the id
  uint32_t id = 0;
  uint32_t size = 0;
  uint64_t DataStart() const { return position + kChunkHeaderBytes; }
  uint64_t DataEnd() const { return DataStart() + size; }
  // Where the next chunk starts: chunks are padded to an even size.
  uint64_t Next() const { return DataEnd() + (size & 1); }
};

// Filled in after the chunk has been found to fit its list, so an index can later be loaded by
// this size.
struct IndexLocation {
  uint64_t position = 0;  // of the chunk header
  uint32_t size = 0;      // bytes of data that are really there
};

// 'movi' with its quotes, for messages.
std::string QuotedId(uint32_t fourcc) {
  std::string text(1, '\'');
  text += FourCCText(fourcc);
  text += '\'';
  return text;
}

// Tells whether the four bytes could be a chunk id. Inside 'movi' an id that fails this means the
// scan is no longer at a chunk.
bool IsPrintable(uint32_t fourcc) {
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<uint8_t>(fourcc >> (8 * i));
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The stream a chunk id names ("01wb" is stream 1), or -1.
int StreamOfChunk(uint32_t id) {
  // The id was loaded little-endian, so its first character is the low byte. The two digits are
  // hexadecimal: "1A" is stream 26.
  const int high = HexDigit(static_cast<uint8_t>(id));
  const int low = HexDigit(static_cast<uint8_t>(id >> 8));
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Serves for one Parse call, which appends to `out`. Both the source and `out` are held by
// reference and must outlive the parser.
class AviParser {
 public:
  AviParser(const ByteSource& source, AviContents& out) : source_(source), out_(out), fileSize_(source.Size()) {}

  void Parse();

 private:
  uint32_t Load32(uint64_t offset) const {
    std::array<uint8_t, 4> b{};
    source_.Read(offset, b);
    return LoadLe32(b.data());
  }
  // The buffer is allocated before the read, so callers first check that the range lies within the
  // file; otherwise a damaged size could ask for gigabytes.
  std::vector<uint8_t> LoadBytes(uint64_t offset, uint64_t count) const {
    std::vector<uint8_t> bytes(count);
    source_.Read(offset, bytes);
    return bytes;
  }
  ChunkHeader HeaderAt(uint64_t position) const {
    std::array<uint8_t, 8> b{};
    source_.Read(position, b);
    return {position, LoadLe32(b.data()), LoadLe32(b.data() + 4)};
  }

  // Notes damage and lets the parse go on, unlike Stop.
  void Problem(uint64_t offset, std::string reason) { out_.problems.push_back({offset, std::move(reason)}); }
  // Reading stops here; nothing after this point is trusted.
  void Stop(uint64_t offset, std::string reason) {
    Problem(offset, std::move(reason));
    stopped_ = true;
  }

  // The next chunk header of [position, end), or false after reporting why
  // there is none: header cut short, or (unless `mayBeCut`) data that runs
  // past `end`.
  bool NextChunk(uint64_t position, uint64_t end, ChunkHeader& chunk, bool mayBeCut = false);
  void StopAtCut(const ChunkHeader& chunk, uint64_t end);
  // A LIST's type, or false after reporting a list too short to have one.
  bool ListType(const ChunkHeader& list, uint32_t& type);

  void ParseRiffPart(uint64_t start, uint64_t end, bool first);
  void ParseHeaderList(uint64_t start, uint64_t end);
  void ParseStreamList(uint64_t start, uint64_t end);
  void ParseVideoFormat(const ChunkHeader& strf, unsigned stream);
  void ScanMovi(uint64_t start, uint64_t end, bool insideRec);

  void ApplyIndex();
  bool ApplyOpenDmlIndex();
  void ApplyStandardIndex(uint64_t position, uint32_t chunkSize);
  void ApplyIdx1();
  // Sets the keyframe flag of the frame whose data starts at `offset`;
  // false when no frame does.
  bool MarkFrame(uint64_t offset, uint32_t size, bool keyframe);

  const ByteSource& source_;
  AviContents& out_;
  const uint64_t fileSize_;
  // Ends the walking loops at every level. The index is still applied afterwards, but entries
  // without a frame are then not reported, as their frames may lie beyond the stop.
  bool stopped_ = false;
  uint64_t firstMoviType_ = 0;  // where idx1 offsets count from
  std::optional<IndexLocation> idx1_;
  // Set from the list of the chosen video stream; ApplyIndex tries it before idx1.
  std::optional<IndexLocation> superIndex_;
};

// `position` must not be past `end`, or the unsigned subtraction would wrap; the callers' loop
// conditions see to that. With `mayBeCut` the caller has to check DataEnd itself.
bool AviParser::NextChunk(uint64_t position, uint64_t end, ChunkHeader& chunk, bool mayBeCut) {
  if (end - position < kChunkHeaderBytes) {
    Stop(position, end == fileSize_ ? "file ends inside a chunk header (truncated)"
                                    : "chunk header cut short by the end of its list");
    return false;
  }
  chunk = HeaderAt(position);
  if (chunk.DataEnd() > end && !mayBeCut) {
    StopAtCut(chunk, end);
    return false;
  }
  return true;
}

void AviParser::StopAtCut(const ChunkHeader& chunk, uint64_t end) {
  std::string reason = QuotedId(chunk.id);
  reason += " chunk of " + Counted(chunk.size, "byte") + " runs past ";
  reason += end == fileSize_ ? "the end of the file (truncated)" : "the end of its list";
  Stop(chunk.position, std::move(reason));
}

bool AviParser::ListType(const ChunkHeader& list, uint32_t& type) {
  if (list.size < 4) {
    Stop(list.position, "LIST of " + std::to_string(list.size) + " bytes has no list type");
    return false;
  }
  type = Load32(list.DataStart());
  return true;
}

void AviParser::Parse() {
  // Enough bytes for the RIFF header and the form type, which are read next.
  if (fileSize_ < kListHeaderBytes) throw FormatError("not an AVI file (" + std::to_string(fileSize_) + " bytes)");
  const ChunkHeader riff = HeaderAt(0);
  if (riff.id != kRiffId || Load32(8) != kAviForm) throw FormatError("not an AVI file (no RIFF 'AVI ' header)");

  uint64_t position = 0;
  // Next can lie past the end of a truncated file, so the comparison comes before the subtraction.
  // A tail too short for a chunk header is ignored.
  while (!stopped_ && position < fileSize_ && fileSize_ - position >= kChunkHeaderBytes) {
    const ChunkHeader part = HeaderAt(position);
    const bool first = position == 0;
    if (part.id == kJunkId) {
      position = part.Next();
      continue;
    }
    if (part.id != kRiffId) {
      Problem(position, "unexpected " + QuotedId(part.id) + " chunk after the RIFF parts; ignored from here");
      break;
    }
    if (part.size < 4 || fileSize_ - position < kListHeaderBytes) {
      Stop(position, "RIFF part too short to have a form type");
      break;
    }
    const uint32_t form = Load32(position + kChunkHeaderBytes);
    if (!first && form != kAvixForm) {
      Stop(position, "RIFF part of form " + QuotedId(form) + " where an OpenDML 'AVIX' part belongs");
      break;
    }
    ++out_.riffCount;
    // A part that claims more than the file holds is still parsed up to the end of the file, so
    // the frames before the cut are found.
    const uint64_t end = std::min(part.DataEnd(), fileSize_);
    ParseRiffPart(position + kListHeaderBytes, end, first);
    // Reported if nothing inside the part has already stopped the parse, so one cut does not give
    // two problems.
    if (!stopped_ && part.DataEnd() > fileSize_) {
      Stop(fileSize_, "file ends before its RIFF part does (truncated)");
    }
    position = part.Next();
  }
  if (!out_.videoStream) Problem(0, "no video stream");
  // Runs after a stop as well, so the frames found until then still get their keyframe flags.
  ApplyIndex();
}

// A 'movi' list is scanned in any part, but the header list and idx1 count in the first part
// alone.
void AviParser::ParseRiffPart(uint64_t start, uint64_t end, bool first) {
  ChunkHeader chunk;
  for (uint64_t position = start; !stopped_ && position < end; position = chunk.Next()) {
    // A cut 'movi' list is read up to the cut: that is where a truncated
    // file's frames are.
    if (!NextChunk(position, end, chunk, true)) return;
    uint32_t type = 0;
    const bool cut = chunk.DataEnd() > end;
    // The list type is read if its 4 bytes lie before `end`. This test comes before the one for a
    // cut, which would otherwise drop a truncated 'movi' with all its frames.
    if (chunk.id == kListId && chunk.size >= 4 && end - chunk.DataStart() >= 4 &&
        Load32(chunk.DataStart()) == kMoviList) {
      // ScanMovi picks chunks by the number of the video stream, so that must be known by now.
      if (!out_.videoStream) {
        Stop(chunk.position, "'movi' list before any video stream header");
        return;
      }
      if (first) firstMoviType_ = chunk.DataStart();
      ScanMovi(chunk.DataStart() + 4, std::min(chunk.DataEnd(), end), false);
      // A scan that ended inside a cut chunk has already reported it. This covers a cut that falls
      // exactly between two chunks.
      if (cut && !stopped_) {
        Stop(end, end == fileSize_ ? "file ends inside the 'movi' list (truncated)"
                                   : "'movi' list runs past the end of its RIFF part");
      }
    } else if (cut) {
      StopAtCut(chunk, end);
      return;
    } else if (chunk.id == kListId) {
      if (!ListType(chunk, type)) return;
      if (type == kHdrlList && first) ParseHeaderList(chunk.DataStart() + 4, chunk.DataEnd());
    } else if (chunk.id == kIdx1Id && first) {
      // Noted here and applied once all parts have been scanned, since flags can be set on
      // collected frames alone.
      idx1_ = IndexLocation{chunk.position, chunk.size};
    }
  }
}

void AviParser::ParseHeaderList(uint64_t start, uint64_t end) {
  ChunkHeader chunk;
  for (uint64_t position = start; !stopped_ && position < end; position = chunk.Next()) {
    if (!NextChunk(position, end, chunk)) return;
    uint32_t type = 0;
    if (chunk.id == kAvihId) {
      if (chunk.size < kAviMainHeaderBytes) {
        Stop(chunk.position, "'avih' of " + std::to_string(chunk.size) + " bytes, 56 expected");
        return;
      }
      out_.mainHeader = LoadAviMainHeader(LoadBytes(chunk.DataStart(), kAviMainHeaderBytes).data());
    } else if (chunk.id == kListId) {
      if (!ListType(chunk, type)) return;
      if (type == kStrlList) ParseStreamList(chunk.DataStart() + 4, chunk.DataEnd());
      // Room for the list type, one chunk header and the 4-byte frame count. 'dmlh' is looked for
      // as the first chunk of the list and nowhere else.
      if (type == kOdmlList && chunk.size >= 4 + kChunkHeaderBytes + 4) {
        const ChunkHeader dmlh = HeaderAt(chunk.DataStart() + 4);
        if (dmlh.id == kDmlhId && dmlh.size >= 4 && dmlh.DataEnd() <= chunk.DataEnd()) {
          out_.openDmlTotalFrames = Load32(dmlh.DataStart());
        }
      }
    }
  }
}

void AviParser::ParseStreamList(uint64_t start, uint64_t end) {
  const auto stream = static_cast<unsigned>(out_.streams.size());
  // Added before any chunk is read, so a list without a 'strh' still takes a number. Chunk ids in
  // 'movi' name streams by this order.
  out_.streams.emplace_back();
  bool haveHeader = false;
  ChunkHeader chunk;
  for (uint64_t position = start; !stopped_ && position < end; position = chunk.Next()) {
    if (!NextChunk(position, end, chunk)) return;
    if (chunk.id == kStrhId) {
      if (chunk.size < kAviStreamHeaderMinBytes) {
        Stop(chunk.position, "'strh' of " + std::to_string(chunk.size) + " bytes, 56 expected");
        return;
      }
      // A longer header is cut to the known fields. A shorter one is passed with its real size,
      // which tells the loader to leave out the frame rectangle.
      const uint32_t size = std::min(chunk.size, kAviStreamHeaderBytes);
      out_.streams.back() = LoadAviStreamHeader(LoadBytes(chunk.DataStart(), size).data(), size);
      haveHeader = true;
    } else if (chunk.id == kStrfId && haveHeader && out_.streams.back().fccType == kVideoStreamType &&
               !out_.videoStream) {
      // The first video stream with a usable format is the one kept. Its 'strh' has to come before
      // the 'strf', as the stream type is known from there.
      ParseVideoFormat(chunk, stream);
    } else if (chunk.id == kIndxId && out_.videoStream == stream) {
      superIndex_ = IndexLocation{chunk.position, chunk.size};
    }
  }
  if (!haveHeader) Problem(start, "stream list without a 'strh' header");
}

void AviParser::ParseVideoFormat(const ChunkHeader& strf, unsigned stream) {
  if (strf.size < kBitmapInfoHeaderBytes) {
    Stop(strf.position, "video format of " + Counted(strf.size, "byte") + ", 40 expected");
    return;
  }
  const BitmapInfoHeader header = LoadBitmapInfoHeader(LoadBytes(strf.DataStart(), kBitmapInfoHeaderBytes).data());
  // The colour table starts biSize bytes into the chunk, so biSize must not exceed the chunk or
  // the subtraction below would wrap. With a biSize of 40, a chunk of 1064 bytes leaves a table of
  // 1024.
  if (header.biSize < kBitmapInfoHeaderBytes || header.biSize > strf.size) {
    Stop(strf.position, "bitmap header size " + std::to_string(header.biSize) + " does not fit its 'strf' chunk of " +
                            std::to_string(strf.size) + " bytes");
    return;
  }
  out_.videoFormat.header = header;
  const uint32_t tableBytes = std::min(strf.size - header.biSize, kMaxColourTableBytes);
  out_.videoFormat.colourTable = LoadBytes(strf.DataStart() + header.biSize, tableBytes);
  // Set last, so a rejected format leaves no video stream behind.
  out_.videoStream = stream;
}

// Appends the video chunks in order of rising offset, which the binary search in MarkFrame depends
// on. `insideRec` limits the recursion to one level, however deep a file nests its 'rec ' lists.
void AviParser::ScanMovi(uint64_t start, uint64_t end, bool insideRec) {
  ChunkHeader chunk;
  for (uint64_t position = start; !stopped_ && position < end; position = chunk.Next()) {
    if (!NextChunk(position, end, chunk)) return;
    uint32_t type = 0;
    if (chunk.id == kListId) {
      if (!ListType(chunk, type)) return;
      // Interleaved files group one frame's chunks in 'rec ' lists.
      if (type == kRecList && !insideRec) ScanMovi(chunk.DataStart() + 4, chunk.DataEnd(), true);
    } else if (chunk.id == kJunkId) {
      continue;
    } else if (!IsPrintable(chunk.id)) {
      // With an unreadable id the size beside it is no guide to the next chunk, so the scan ends
      // here.
      Stop(chunk.position, "unreadable chunk id inside 'movi'");
      return;
    } else if (StreamOfChunk(chunk.id) == static_cast<int>(*out_.videoStream) && !IsPaletteChangeChunk(chunk.id)) {
      // Frames start as keyframes and an index may clear the flag; without one they all stay
      // keyframes. Chunks of size 0 are recorded too.
      out_.frames.push_back({chunk.DataStart(), chunk.size, chunk.id, true});
    }
  }
}

// Offset and size must both match, so an entry that points into the middle of a frame or gives
// another length changes nothing.
bool AviParser::MarkFrame(uint64_t offset, uint32_t size, bool keyframe) {
  const auto found = std::lower_bound(out_.frames.begin(), out_.frames.end(), offset,
                                      [](const AviFrameChunk& frame, uint64_t at) { return frame.offset < at; });
  if (found == out_.frames.end() || found->offset != offset || found->size != size) return false;
  found->keyframe = keyframe;
  return true;
}

void AviParser::ApplyIndex() {
  if (!out_.videoStream) return;
  // If the OpenDML index proves unusable as a whole, idx1 gets its turn.
  if (superIndex_ && ApplyOpenDmlIndex()) {
    out_.index = AviIndexKind::OpenDml;
  } else if (idx1_) {
    ApplyIdx1();
  }
}

bool AviParser::ApplyOpenDmlIndex() {
  const IndexLocation& indx = *superIndex_;
  // Checked first because the header fields below are read from the loaded bytes without further
  // tests.
  if (indx.size < kIndexHeaderBytes) {
    Problem(indx.position, "'indx' of " + std::to_string(indx.size) + " bytes is too short; ignored");
    return false;
  }
  const std::vector<uint8_t> bytes = LoadBytes(indx.position + kChunkHeaderBytes, indx.size);
  if (bytes[3] != kIndexOfIndexes) {
    Problem(indx.position, "'indx' is not a super index; ignored");
    return false;
  }
  uint64_t entries = LoadLe32(bytes.data() + 4);
  const uint64_t room = (indx.size - kIndexHeaderBytes) / kSuperIndexEntryBytes;
  if (entries > room) {
    Problem(indx.position, "'indx' claims " + std::to_string(entries) + " entries and has room for " +
                               std::to_string(room));
    entries = room;
  }
  for (uint64_t i = 0; i < entries; ++i) {
    const uint8_t* entry = bytes.data() + kIndexHeaderBytes + i * kSuperIndexEntryBytes;
    const uint64_t position = LoadLe64(entry);
    const uint64_t entryOffset = indx.position + kChunkHeaderBytes + kIndexHeaderBytes + i * kSuperIndexEntryBytes;
    // Written as a subtraction after the first comparison, because the 64-bit position comes from
    // the file and an addition could wrap.
    if (position > fileSize_ || fileSize_ - position < kChunkHeaderBytes + kIndexHeaderBytes) {
      Problem(entryOffset, "'indx' entry " + std::to_string(i) + " points outside the file");
      // The index still counts as applied: flags set by earlier entries stay, and idx1 is not
      // tried.
      return true;
    }
    const ChunkHeader ix = HeaderAt(position);
    if (ix.DataEnd() > fileSize_ || ix.size < kIndexHeaderBytes) {
      Problem(position, "standard index " + QuotedId(ix.id) + " does not fit the file");
      return true;
    }
    ApplyStandardIndex(position, ix.size);
  }
  return true;
}

void AviParser::ApplyStandardIndex(uint64_t position, uint32_t chunkSize) {
  const std::vector<uint8_t> bytes = LoadBytes(position + kChunkHeaderBytes, chunkSize);
  if (bytes[3] != kIndexOfChunks) {
    Problem(position, "standard index is not an index of chunks; ignored");
    return;
  }
  // A count larger than the chunk has room for is cut down without a report.
  const uint64_t entries = std::min<uint64_t>(LoadLe32(bytes.data() + 4),
                                              (chunkSize - kIndexHeaderBytes) / kStandardIndexEntryBytes);
  const uint64_t base = LoadLe64(bytes.data() + 12);
  for (uint64_t i = 0; i < entries; ++i) {
    const uint8_t* entry = bytes.data() + kIndexHeaderBytes + i * kStandardIndexEntryBytes;
    const uint64_t entryOffset = position + kChunkHeaderBytes + kIndexHeaderBytes + i * kStandardIndexEntryBytes;
    const uint32_t rawSize = LoadLe32(entry + 4);
    // The size field also carries the flag for frames that are not keyframes, so the flag is
    // masked out before the size is compared.
    const uint32_t size = rawSize & ~kStandardIndexNotKeyframe;
    // These offsets point at the frame data itself, while idx1 offsets point at the chunk header 8
    // bytes before it.
    const uint64_t offset = base + LoadLe32(entry);
    // `base` is tested first, since a huge value could wrap in the sum and give a small offset
    // that seems to fit.
    if (base > fileSize_ || offset > fileSize_ || size > fileSize_ - offset) {
      Problem(entryOffset, "index entry " + std::to_string(i) + " points outside the file");
      return;
    }
    if (!MarkFrame(offset, size, (rawSize & kStandardIndexNotKeyframe) == 0) && !stopped_) {
      Problem(entryOffset, "index entry " + std::to_string(i) + " points at no frame chunk");
      return;
    }
  }
}

void AviParser::ApplyIdx1() {
  const IndexLocation& idx1 = *idx1_;
  // The division drops an incomplete entry at the end.
  const uint64_t entries = idx1.size / kIdx1EntryBytes;
  const std::vector<uint8_t> bytes = LoadBytes(idx1.position + kChunkHeaderBytes, entries * kIdx1EntryBytes);
  std::optional<uint64_t> base;
  for (uint64_t i = 0; i < entries; ++i) {
    const uint8_t* entry = bytes.data() + i * kIdx1EntryBytes;
    const uint32_t id = LoadLe32(entry);
    const uint32_t flags = LoadLe32(entry + 4);
    const uint32_t offset = LoadLe32(entry + 8);
    const uint32_t size = LoadLe32(entry + 12);
    if ((flags & kAviifList) != 0 || StreamOfChunk(id) != static_cast<int>(*out_.videoStream) ||
        IsPaletteChangeChunk(id)) {
      continue;
    }
    const uint64_t entryOffset = idx1.position + kChunkHeaderBytes + i * kIdx1EntryBytes;
    const bool keyframe = (flags & kAviifKeyframe) != 0;
    if (!base) {
      // The first video entry tells which of the two conventions the file uses.
      if (MarkFrame(firstMoviType_ + offset + kChunkHeaderBytes, size, keyframe)) {
        base = firstMoviType_;
        out_.index = AviIndexKind::Idx1FromMovi;
      } else if (MarkFrame(uint64_t{offset} + kChunkHeaderBytes, size, keyframe)) {
        base = 0;
        out_.index = AviIndexKind::Idx1Absolute;
      } else {
        // Widened to 64 bits before adding, as the sum of two 32-bit fields could wrap.
        const bool outside = uint64_t{offset} + kChunkHeaderBytes + size > fileSize_;
        Problem(entryOffset, "'idx1' entry " + std::to_string(i) +
                                 (outside ? " points outside the file" : " points at no frame chunk") + "; index ignored");
        return;
      }
      continue;
    }
    const uint64_t data = *base + offset + kChunkHeaderBytes;
    if (data > fileSize_ || size > fileSize_ - data) {
      Problem(entryOffset, "'idx1' entry " + std::to_string(i) + " points outside the file");
      return;
    }
    // After a stopped scan a miss is expected, so the loop goes on to the next entry.
    if (!MarkFrame(data, size, keyframe) && !stopped_) {
      Problem(entryOffset, "'idx1' entry " + std::to_string(i) + " points at no frame chunk");
      return;
    }
  }
}

}  // namespace

AviContents ReadAviContents(const ByteSource& source) {
  AviContents contents;
  AviParser(source, contents).Parse();
  return contents;
}

// Replaces the contents of `bytes`, so one buffer can serve for many frames. Frames were recorded
// only when their data fitted the file, which bounds the resize.
void ReadFrameBytes(const ByteSource& source, const AviFrameChunk& frame, std::vector<uint8_t>& bytes) {
  bytes.resize(frame.size);
  source.Read(frame.offset, bytes);
}

std::string DescribeProblem(const AviProblem& problem) {
  return "offset " + std::to_string(problem.offset) + ": " + problem.reason;
}

// The low byte is the first character, so 0x69766F6D reads "movi". Bytes outside printable ASCII
// stay '?', which keeps messages readable for damaged ids.
std::string FourCCText(uint32_t fourcc) {
  std::string text(4, '?');
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<char>(fourcc >> (8 * i));
    if (c >= 0x20 && c <= 0x7E) text[static_cast<size_t>(i)] = c;
  }
  return text;
}
