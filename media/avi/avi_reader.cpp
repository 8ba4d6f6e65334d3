#include "media/avi/avi_reader.h"
#include "media/common/counted.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "media/avi/avi_index.h"
#include "media/avi/chunk_scan.h"
#include "media/avi/riff_ids.h"
#include "media/common/little_endian.h"
#include "media/common/tool_error.h"

namespace {

// The part of a colour table worth keeping: 256 entries of 4 bytes.
constexpr uint32_t kMaxColourTableBytes = 1024;
// More than any stream format or name needs; a larger one is damage.
constexpr uint32_t kMaxStreamChunkBytes = 1 << 20;

struct ChunkHeader {
  uint64_t position = 0;  // of the id
  uint32_t id = 0;
  uint32_t size = 0;
  uint64_t DataStart() const { return position + kChunkHeaderBytes; }
  uint64_t DataEnd() const { return DataStart() + size; }
  // Where the next chunk starts: chunks are padded to an even size.
  uint64_t Next() const { return DataEnd() + (size & 1); }
};

// A stretch of 'movi' that walking could not read: [start, end).
struct Gap {
  uint64_t start = 0;
  uint64_t end = 0;
  // Its chunks are accounted for (placed by index entries, or taken by the
  // chunk before it): no frames lost in it to count.
  bool accounted = false;
};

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

bool OffsetLess(const AviFrameChunk& chunk, uint64_t offset) { return chunk.offset < offset; }

class AviParser {
 public:
  AviParser(const ByteSource& source, const AviReadOptions& options, AviContents& out)
      : source_(source), options_(options), out_(out), fileSize_(source.Size()) {}

  void Parse();

 private:
  uint32_t Load32(uint64_t offset) const {
    std::array<uint8_t, 4> b{};
    source_.Read(offset, b);
    return LoadLe32(b.data());
  }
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

  void Problem(uint64_t offset, std::string reason) { out_.problems.push_back({offset, std::move(reason)}); }
  // Walking stops here; only the indexes can place chunks after this point.
  void Stop(uint64_t offset, std::string reason) {
    Problem(offset, std::move(reason));
    gaps_.push_back({offset, fileSize_});
    stopped_ = true;
  }

  // The next chunk header of [position, end), or false after reporting why
  // there is none: header cut short, or (unless `mayBeCut`) data that runs
  // past `end`.
  bool NextChunk(uint64_t position, uint64_t end, ChunkHeader& chunk, bool mayBeCut = false);
  std::string CutReason(const ChunkHeader& chunk, uint64_t end) const;
  // A LIST's type, or false after reporting a list too short to have one.
  bool ListType(const ChunkHeader& list, uint32_t& type);

  void ParseRiffPart(uint64_t start, uint64_t end, bool first);
  void ParseHeaderList(uint64_t start, uint64_t end);
  void ParseStreamList(uint64_t start, uint64_t end);
  bool CopyStreamChunk(const ChunkHeader& chunk, std::vector<uint8_t>& into);
  void ParseVideoFormat(const ChunkHeader& strf, unsigned stream);
  void WalkMovi(uint64_t start, uint64_t end, bool insideRec);
  // Why the chunk at `position` of [position, end) cannot be walked, or ""
  // when it can; `chunk` is its header where there is room for one.
  std::string MoviDamage(uint64_t position, uint64_t end, ChunkHeader& chunk) const;
  // Goes on after damage at `position`; the position to walk on from, or
  // `end` when no chunk follows.
  uint64_t Resync(uint64_t position, uint64_t end, const ChunkHeader& damaged, std::optional<size_t> previous);

  void ApplyIndexes();
  // Places the chunks the entries name: confirms walked ones, finds those
  // of damaged stretches, and lists as lost those no longer there.
  void PlaceEntries(const std::vector<AviIndexEntry>& entries, bool openDml);
  // Whether the empty `chunk`, followed by damage and then a chunk at
  // `next`, had its size damaged to 0.
  bool SizeLostToDamage(const AviFrameChunk& chunk, uint64_t next) const;
  Gap* GapHolding(uint64_t position);
  void MergeGaps();
  bool DetectIdx1Base(const std::vector<AviIndexEntry>& entries, uint64_t& base);
  void EstimateLostInGaps();
  // Reports, and unless asked leaves out, the frame chunks that neither a
  // whole index nor the stream header lists.
  void LeaveOutUnlisted(bool indexWhole);

  const ByteSource& source_;
  const AviReadOptions& options_;
  AviContents& out_;
  const uint64_t fileSize_;
  bool stopped_ = false;
  bool idx1Cut_ = false;
  uint64_t firstMoviType_ = 0;  // where idx1 offsets count from
  uint64_t firstPartEnd_ = 0;   // and where its entries end: the first RIFF part's end
  std::optional<ChunkLocation> idx1_;
  std::vector<std::optional<ChunkLocation>> superIndexes_;  // per stream
  KnownChunkIds knownIds_;
  std::vector<Gap> gaps_;
  std::vector<AviFrameChunk> placed_;  // chunks the indexes found or lost in gaps
  // Chunks whose size was taken from where the next one begins: that
  // includes a pad byte, which an index entry's size leaves out.
  std::vector<uint64_t> resized_;
  std::vector<uint32_t> lastSize_;  // per stream: the size of its last chunk with data
};

bool AviParser::NextChunk(uint64_t position, uint64_t end, ChunkHeader& chunk, bool mayBeCut) {
  if (end - position < kChunkHeaderBytes) {
    Stop(position, end == fileSize_ ? "file ends inside a chunk header (truncated)"
                                    : "chunk header cut short by the end of its list");
    return false;
  }
  chunk = HeaderAt(position);
  if (chunk.DataEnd() > end && !mayBeCut) {
    Stop(chunk.position, CutReason(chunk, end));
    return false;
  }
  return true;
}

std::string AviParser::CutReason(const ChunkHeader& chunk, uint64_t end) const {
  std::string reason = QuotedFourCC(chunk.id);
  reason += " chunk of " + Counted(chunk.size, "byte") + " runs past ";
  reason += end == fileSize_ ? "the end of the file (truncated)" : "the end of its list";
  return reason;
}

bool AviParser::ListType(const ChunkHeader& list, uint32_t& type) {
  if (list.size < 4) {
    Stop(list.position, "LIST of " + Counted(list.size, "byte") + " has no list type");
    return false;
  }
  type = Load32(list.DataStart());
  return true;
}

void AviParser::Parse() {
  if (fileSize_ < kListHeaderBytes) throw FormatError("not an AVI file (" + Counted(fileSize_, "byte") + ")");
  const ChunkHeader riff = HeaderAt(0);
  if (riff.id != kRiffId || Load32(8) != kAviForm) throw FormatError("not an AVI file (no RIFF 'AVI ' header)");

  uint64_t position = 0;
  while (!stopped_ && position < fileSize_ && fileSize_ - position >= kChunkHeaderBytes) {
    const ChunkHeader part = HeaderAt(position);
    const bool first = position == 0;
    if (part.id == kJunkId) {
      position = part.Next();
      continue;
    }
    if (part.id != kRiffId) {
      Problem(position, "unexpected " + QuotedFourCC(part.id) + " chunk after the RIFF parts; ignored from here");
      break;
    }
    if (part.size < 4 || fileSize_ - position < kListHeaderBytes) {
      Stop(position, "RIFF part too short to have a form type");
      break;
    }
    const uint32_t form = Load32(position + kChunkHeaderBytes);
    if (!first && form != kAvixForm) {
      Stop(position, "RIFF part of form " + QuotedFourCC(form) + " where an OpenDML 'AVIX' part belongs");
      break;
    }
    ++out_.riffCount;
    const uint64_t end = std::min(part.DataEnd(), fileSize_);
    if (first) firstPartEnd_ = end;
    ParseRiffPart(position + kListHeaderBytes, end, first);
    if (!stopped_ && part.DataEnd() > fileSize_) {
      Stop(fileSize_, "file ends before its RIFF part does (truncated)");
    }
    position = part.Next();
  }
  if (!out_.videoStream) {
    Problem(0, "no video stream");
    return;
  }
  const size_t walkProblems = out_.problems.size();
  ApplyIndexes();
  LeaveOutUnlisted(out_.problems.size() == walkProblems && !idx1Cut_);
  for (const AviFrameChunk& chunk : out_.chunks) {
    if (chunk.stream == *out_.videoStream && !IsPaletteChangeChunk(chunk.chunkId)) out_.frames.push_back(chunk);
  }
}

void AviParser::ParseRiffPart(uint64_t start, uint64_t end, bool first) {
  ChunkHeader chunk;
  for (uint64_t position = start; !stopped_ && position < end; position = chunk.Next()) {
    // A cut 'movi' list is read up to the cut: that is where a truncated
    // file's frames are.
    if (!NextChunk(position, end, chunk, true)) return;
    uint32_t type = 0;
    const bool cut = chunk.DataEnd() > end;
    if (chunk.id == kListId && chunk.size >= 4 && end - chunk.DataStart() >= 4 &&
        Load32(chunk.DataStart()) == kMoviList) {
      if (!out_.videoStream) {
        Stop(chunk.position, "'movi' list before any video stream header");
        return;
      }
      if (first) firstMoviType_ = chunk.DataStart();
      WalkMovi(chunk.DataStart() + 4, std::min(chunk.DataEnd(), end), false);
      if (cut) {
        Stop(end, end == fileSize_ ? "file ends inside the 'movi' list (truncated)"
                                   : "'movi' list runs past the end of its RIFF part");
      }
    } else if (cut) {
      // A cut index still holds the entries before the cut.
      if (chunk.id == kIdx1Id && first) {
        idx1_ = ChunkLocation{chunk.position, static_cast<uint32_t>(end - chunk.DataStart())};
        idx1Cut_ = true;
      }
      Stop(chunk.position, CutReason(chunk, end));
      return;
    } else if (chunk.id == kListId) {
      if (!ListType(chunk, type)) return;
      if (type == kHdrlList && first) ParseHeaderList(chunk.DataStart() + 4, chunk.DataEnd());
    } else if (chunk.id == kIdx1Id && first) {
      idx1_ = ChunkLocation{chunk.position, chunk.size};
    }
  }
}

void AviParser::ParseHeaderList(uint64_t start, uint64_t end) {
  ChunkHeader chunk;
  bool unnamedReported = false;
  for (uint64_t position = start; !stopped_ && position < end; position = chunk.Next()) {
    if (!NextChunk(position, end, chunk)) return;
    uint32_t type = 0;
    if (chunk.id == kAvihId) {
      if (chunk.size < kAviMainHeaderBytes) {
        Stop(chunk.position, "'avih' of " + Counted(chunk.size, "byte") + ", 56 expected");
        return;
      }
      out_.mainHeader = LoadAviMainHeader(LoadBytes(chunk.DataStart(), kAviMainHeaderBytes).data());
    } else if (chunk.id == kListId) {
      if (!ListType(chunk, type)) return;
      if (type == kStrlList && out_.streams.size() < kMaxNamedStreams) {
        ParseStreamList(chunk.DataStart() + 4, chunk.DataEnd());
      } else if (type == kStrlList && !std::exchange(unnamedReported, true)) {
        // No chunk id can name a stream past these: a damaged header.
        Problem(chunk.position, "stream list past the " + std::to_string(kMaxNamedStreams) +
                                    " that chunk ids can name; it and those after it are ignored");
      }
      if (type == kOdmlList && chunk.size >= 4 + kChunkHeaderBytes + 4) {
        const ChunkHeader dmlh = HeaderAt(chunk.DataStart() + 4);
        if (dmlh.id == kDmlhId && dmlh.size >= 4 && dmlh.DataEnd() <= chunk.DataEnd()) {
          out_.openDmlTotalFrames = Load32(dmlh.DataStart());
        }
      }
    }
  }
}

bool AviParser::CopyStreamChunk(const ChunkHeader& chunk, std::vector<uint8_t>& into) {
  if (chunk.size > kMaxStreamChunkBytes) {
    Problem(chunk.position, QuotedFourCC(chunk.id) + " of " + std::to_string(chunk.size) + " bytes is too large; ignored");
    return false;
  }
  into = LoadBytes(chunk.DataStart(), chunk.size);
  return true;
}

void AviParser::ParseStreamList(uint64_t start, uint64_t end) {
  const auto stream = static_cast<unsigned>(out_.streams.size());
  out_.streams.emplace_back();
  superIndexes_.emplace_back();
  lastSize_.push_back(0);
  AviStream& found = out_.streams.back();
  bool haveHeader = false;
  ChunkHeader chunk;
  for (uint64_t position = start; !stopped_ && position < end; position = chunk.Next()) {
    if (!NextChunk(position, end, chunk)) break;
    if (chunk.id == kStrhId) {
      if (chunk.size < kAviStreamHeaderMinBytes) {
        Stop(chunk.position, "'strh' of " + Counted(chunk.size, "byte") + ", 56 expected");
        break;
      }
      const uint32_t size = std::min(chunk.size, kAviStreamHeaderBytes);
      found.header = LoadAviStreamHeader(LoadBytes(chunk.DataStart(), size).data(), size);
      haveHeader = true;
    } else if (chunk.id == kStrfId && haveHeader) {
      if (!CopyStreamChunk(chunk, found.format)) continue;
      if (found.header.fccType == kVideoStreamType && !out_.videoStream) ParseVideoFormat(chunk, stream);
    } else if (chunk.id == kStrnId) {
      CopyStreamChunk(chunk, found.name);
    } else if (chunk.id == kStrdId) {
      CopyStreamChunk(chunk, found.data);
    } else if (chunk.id == kIndxId) {
      superIndexes_.back() = ChunkLocation{chunk.position, chunk.size};
    }
  }
  if (!haveHeader) Problem(start, "stream list without a 'strh' header");
  knownIds_.AddStream(found.header.fccType);
}

void AviParser::ParseVideoFormat(const ChunkHeader& strf, unsigned stream) {
  if (strf.size < kBitmapInfoHeaderBytes) {
    Stop(strf.position, "video format of " + Counted(strf.size, "byte") + ", 40 expected");
    return;
  }
  const BitmapInfoHeader header = LoadBitmapInfoHeader(out_.streams[stream].format.data());
  if (header.biSize < kBitmapInfoHeaderBytes || header.biSize > strf.size) {
    Stop(strf.position, "bitmap header size " + std::to_string(header.biSize) + " does not fit its 'strf' chunk of " +
                            std::to_string(strf.size) + " bytes");
    return;
  }
  out_.videoFormat.header = header;
  const uint32_t tableBytes = std::min(strf.size - header.biSize, kMaxColourTableBytes);
  const auto table = out_.streams[stream].format.begin() + header.biSize;
  out_.videoFormat.colourTable.assign(table, table + tableBytes);
  out_.videoStream = stream;
}

std::string AviParser::MoviDamage(uint64_t position, uint64_t end, ChunkHeader& chunk) const {
  if (end - position < kChunkHeaderBytes) {
    return end == fileSize_ ? "file ends inside a chunk header (truncated)"
                            : "chunk header cut short by the end of its list";
  }
  chunk = HeaderAt(position);
  if (chunk.DataEnd() > end) return CutReason(chunk, end);
  if (chunk.id == kListId && chunk.size < 4) return "LIST of " + Counted(chunk.size, "byte") + " has no list type";
  if (!IsPrintable(chunk.id)) return "unreadable chunk id inside 'movi'";
  return "";
}

void AviParser::WalkMovi(uint64_t start, uint64_t end, bool insideRec) {
  std::optional<size_t> previous;  // the last stream chunk of this list
  uint64_t position = start;
  while (position < end) {
    ChunkHeader chunk;
    const std::string damage = MoviDamage(position, end, chunk);
    if (!damage.empty()) {
      Problem(position, damage);
      position = Resync(position, end, chunk, previous);
      previous.reset();
      continue;
    }
    const int stream = StreamOfChunk(chunk.id);
    if (chunk.id == kListId) {
      // Interleaved files group one frame's chunks in 'rec ' lists.
      if (Load32(chunk.DataStart()) == kRecList && !insideRec) WalkMovi(chunk.DataStart() + 4, chunk.DataEnd(), true);
    } else if (chunk.id == kIdx1Id && !insideRec) {
      // A 'movi' list whose size runs on over the index.
      idx1_ = ChunkLocation{chunk.position, chunk.size};
    } else if (stream >= 0 && static_cast<size_t>(stream) < out_.streams.size()) {
      out_.chunks.push_back({chunk.DataStart(), chunk.size, chunk.id, static_cast<unsigned>(stream), true, false});
      knownIds_.Add(static_cast<unsigned>(stream), chunk.id);
      if (chunk.size != 0) lastSize_[static_cast<size_t>(stream)] = chunk.size;
      previous = out_.chunks.size() - 1;
    }
    position = chunk.Next();
  }
}

uint64_t AviParser::Resync(uint64_t position, uint64_t end, const ChunkHeader& damaged, std::optional<size_t> previous) {
  // A chunk given too few bytes puts the damage inside its data: the search
  // starts in the chunk before, whose size is then the suspect.
  const uint64_t from = previous ? out_.chunks[*previous].offset : position + 2;
  const std::optional<uint64_t> found = FindNextChunk(source_, from, end, knownIds_);
  if (!found) {
    gaps_.push_back({position, end});
    return end;
  }
  if (previous && (*found < position || SizeLostToDamage(out_.chunks[*previous], *found))) {
    AviFrameChunk& chunk = out_.chunks[*previous];
    // The index, where there is one, may still place chunks in what this
    // chunk now covers; its entry gives the chunk's own size back.
    if (*found > position) gaps_.push_back({position, *found, true});
    chunk.size = static_cast<uint32_t>(*found - chunk.offset);
    resized_.push_back(chunk.offset);
    return *found;
  }
  const bool headerFits = end - position >= kChunkHeaderBytes;
  if (headerFits && *found >= position + kChunkHeaderBytes && knownIds_.IsStreamChunk(damaged.id)) {
    // Only the size was damaged: the chunk ends where the next one begins.
    const auto stream = static_cast<unsigned>(StreamOfChunk(damaged.id));
    out_.chunks.push_back({damaged.DataStart(), static_cast<uint32_t>(*found - damaged.DataStart()), damaged.id,
                           stream, true, false});
    resized_.push_back(damaged.DataStart());
    return *found;
  }
  gaps_.push_back({position, *found});
  return *found;
}

bool AviParser::SizeLostToDamage(const AviFrameChunk& chunk, uint64_t next) const {
  // An empty chunk before damage is a size set to 0, unless what follows
  // it is just the room of one more chunk of the stream's usual size: then
  // it is a dropped frame, and the damage is the chunk after it.
  if (chunk.size != 0) return false;
  const uint32_t usual = lastSize_[chunk.stream];
  return usual == 0 || next - chunk.offset != kChunkHeaderBytes + uint64_t{usual} + (usual & 1);
}

Gap* AviParser::GapHolding(uint64_t position) {
  const auto after = std::upper_bound(gaps_.begin(), gaps_.end(), position,
                                      [](uint64_t at, const Gap& gap) { return at < gap.start; });
  if (after == gaps_.begin()) return nullptr;
  Gap& gap = *(after - 1);
  return position < gap.end ? &gap : nullptr;
}

void AviParser::MergeGaps() {
  // Sorted and apart, so that GapHolding can search them: a damaged file
  // may have as many gaps as chunks.
  std::sort(resized_.begin(), resized_.end());
  std::sort(gaps_.begin(), gaps_.end(), [](const Gap& a, const Gap& b) { return a.start < b.start; });
  std::vector<Gap> merged;
  for (const Gap& gap : gaps_) {
    if (!merged.empty() && gap.start <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, gap.end);
      merged.back().accounted = merged.back().accounted && gap.accounted;
    } else {
      merged.push_back(gap);
    }
  }
  gaps_ = std::move(merged);
}

void AviParser::PlaceEntries(const std::vector<AviIndexEntry>& entries, bool openDml) {
  // One message per index: a damaged index would otherwise give one per entry.
  bool reported = false;
  const auto report = [&](const AviIndexEntry& entry, const std::string& what) {
    const std::string name = openDml ? QuotedFourCC(StandardIndexId(entry.stream)) : "'idx1'";
    if (!reported) Problem(entry.entryPosition, name + " entry " + std::to_string(entry.number) + " " + what);
    reported = true;
  };
  std::vector<AviFrameChunk>& chunks = out_.chunks;
  for (const AviIndexEntry& entry : entries) {
    if (entry.offset < kChunkHeaderBytes || entry.offset > fileSize_ || entry.size > fileSize_ - entry.offset) {
      report(entry, "points outside the file");
      continue;
    }
    const auto walked = std::lower_bound(chunks.begin(), chunks.end(), entry.offset, OffsetLess);
    if (walked != chunks.end() && walked->offset == entry.offset && walked->stream == entry.stream) {
      walked->keyframe = entry.keyframe;
      walked->listed = true;
      if (entry.size != walked->size && std::binary_search(resized_.begin(), resized_.end(), walked->offset)) {
        walked->size = entry.size;
      }
      continue;
    }
    Gap* gap = GapHolding(entry.offset - kChunkHeaderBytes);
    if (gap == nullptr) {
      report(entry, "points at no chunk");
      continue;
    }
    gap->accounted = true;
    // The chunk is taken where its header still carries its id or its size.
    const ChunkHeader header = HeaderAt(entry.offset - kChunkHeaderBytes);
    const bool there = header.id == entry.chunkId || header.size == entry.size;
    placed_.push_back({entry.offset, there ? entry.size : 0, entry.chunkId, entry.stream, entry.keyframe, !there,
                       there ? 0 : entry.size, true});
  }
}

bool AviParser::DetectIdx1Base(const std::vector<AviIndexEntry>& entries, uint64_t& base) {
  // The first entry that names a walked chunk tells which of the two
  // conventions the file uses.
  const auto names = [&](uint64_t offset, const AviIndexEntry& entry) {
    const auto walked = std::lower_bound(out_.chunks.begin(), out_.chunks.end(), offset, OffsetLess);
    return walked != out_.chunks.end() && walked->offset == offset && walked->chunkId == entry.chunkId;
  };
  for (const AviIndexEntry& entry : entries) {
    if (names(firstMoviType_ + entry.offset + kChunkHeaderBytes, entry)) {
      base = firstMoviType_;
      out_.index = AviIndexKind::Idx1FromMovi;
      return true;
    }
    if (names(entry.offset + kChunkHeaderBytes, entry)) {
      base = 0;
      out_.index = AviIndexKind::Idx1Absolute;
      return true;
    }
  }
  return false;
}

void AviParser::ApplyIndexes() {
  MergeGaps();
  // The OpenDML indexes of all streams together read no more bytes than
  // the file holds.
  uint64_t budget = fileSize_;
  std::vector<bool> openDml(out_.streams.size(), false);
  std::vector<AviIndexEntry> standard;
  for (unsigned stream = 0; stream < superIndexes_.size(); ++stream) {
    if (!superIndexes_[stream]) continue;
    std::vector<AviIndexEntry> entries =
        ReadOpenDmlEntries(source_, *superIndexes_[stream], stream, budget, out_.problems);
    openDml[stream] = !entries.empty();
    standard.insert(standard.end(), entries.begin(), entries.end());
  }
  if (openDml[*out_.videoStream]) out_.index = AviIndexKind::OpenDml;
  PlaceEntries(standard, true);

  if (idx1_) {
    std::vector<AviIndexEntry> entries = ReadIdx1Entries(source_, *idx1_);
    std::erase_if(entries, [&](const AviIndexEntry& e) { return e.stream >= openDml.size() || openDml[e.stream]; });
    uint64_t base = 0;
    if (!entries.empty() && DetectIdx1Base(entries, base)) {
      for (AviIndexEntry& entry : entries) entry.offset += base + kChunkHeaderBytes;
      PlaceEntries(entries, false);
    } else if (!entries.empty()) {
      Problem(entries.front().entryPosition, "'idx1' names no chunk of the file; index ignored");
    }
  }
  // A damaged index may name one chunk many times.
  const auto offsetThenStream = [](const AviFrameChunk& a, const AviFrameChunk& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.stream < b.stream;
  };
  std::stable_sort(placed_.begin(), placed_.end(), offsetThenStream);
  placed_.erase(std::unique(placed_.begin(), placed_.end(),
                            [](const AviFrameChunk& a, const AviFrameChunk& b) {
                              return a.offset == b.offset && a.stream == b.stream;
                            }),
                placed_.end());
  EstimateLostInGaps();
  out_.chunks.insert(out_.chunks.end(), placed_.begin(), placed_.end());
  std::stable_sort(out_.chunks.begin(), out_.chunks.end(),
                   [](const AviFrameChunk& a, const AviFrameChunk& b) { return a.offset < b.offset; });
}

void AviParser::EstimateLostInGaps() {
  // Without an index, the frames a damaged stretch held are counted from
  // how far apart the video chunks lie elsewhere.
  const unsigned video = *out_.videoStream;
  std::optional<uint64_t> first, last;
  uint64_t count = 0;
  for (const AviFrameChunk& chunk : out_.chunks) {
    if (chunk.stream != video || IsPaletteChangeChunk(chunk.chunkId)) continue;
    if (!first) first = chunk.offset;
    last = chunk.offset;
    ++count;
  }
  if (count < 2) return;
  const double stride = static_cast<double>(*last - *first) / static_cast<double>(count - 1);
  for (const Gap& gap : gaps_) {
    if (gap.accounted || gap.end == fileSize_) continue;
    const auto lost = static_cast<uint64_t>(std::llround(static_cast<double>(gap.end - gap.start) / stride));
    for (uint64_t i = 0; i < lost; ++i) {
      placed_.push_back(
          {std::min(gap.start + kChunkHeaderBytes, gap.end), 0, StreamChunkId(video, 'd', 'c'), video, true, true});
    }
  }
}

void AviParser::LeaveOutUnlisted(bool indexWhole) {
  const unsigned video = *out_.videoStream;
  const auto isFrame = [&](const AviFrameChunk& chunk) {
    return chunk.stream == video && !IsPaletteChangeChunk(chunk.chunkId);
  };
  std::vector<AviFrameChunk>& chunks = out_.chunks;
  const bool indexed =
      std::any_of(chunks.begin(), chunks.end(), [&](const AviFrameChunk& c) { return isFrame(c) && c.listed; });
  std::vector<bool> unlisted(chunks.size(), false);
  std::string where;
  if (indexed) {
    // An index that ran whole lists every frame of its reach (for 'idx1',
    // the first RIFF part); one damaged may not. An empty chunk (a dropped
    // frame, which some writers leave out of the index) only keeps time.
    if (!indexWhole) return;
    const uint64_t reach = out_.index == AviIndexKind::OpenDml ? fileSize_ : firstPartEnd_;
    for (size_t i = 0; i < chunks.size(); ++i) {
      const AviFrameChunk& chunk = chunks[i];
      unlisted[i] = isFrame(chunk) && !chunk.listed && chunk.size != 0 && chunk.offset < reach;
    }
    where = "in no index entry";
  } else {
    // Without an index, the stream header's count, where the walk met no
    // damage whose lost frames could be miscounted.
    const uint64_t announced = AnnouncedFrames(out_);
    if (announced == 0 || !out_.problems.empty()) return;
    uint64_t frames = 0;
    for (size_t i = 0; i < chunks.size(); ++i) unlisted[i] = isFrame(chunks[i]) && ++frames > announced;
    where = "past the " + Counted(announced, "frame") + " the stream header gives";
  }
  const auto first = std::find(unlisted.begin(), unlisted.end(), true);
  if (first == unlisted.end()) return;
  out_.unlistedFrames = static_cast<size_t>(std::count(unlisted.begin(), unlisted.end(), true));
  out_.unlistedTaken = options_.takeUnlisted;
  const uint64_t offset = chunks[static_cast<size_t>(first - unlisted.begin())].offset;
  Problem(offset - kChunkHeaderBytes, Counted(out_.unlistedFrames, "frame chunk") + " in 'movi' from here " +
                                          (out_.unlistedFrames == 1 ? "is " : "are ") + where +
                                          (options_.takeUnlisted ? "; taken as found" : "; left out"));
  if (options_.takeUnlisted) return;
  size_t kept = 0;
  for (size_t i = 0; i < chunks.size(); ++i) {
    if (!unlisted[i]) chunks[kept++] = chunks[i];
  }
  chunks.resize(kept);
}

}  // namespace

AviContents ReadAviContents(const ByteSource& source, const AviReadOptions& options) {
  AviContents contents;
  AviParser(source, options, contents).Parse();
  return contents;
}

uint64_t AnnouncedFrames(const AviContents& contents) {
  if (!contents.videoStream) return 0;
  return std::max<uint64_t>(contents.streams[*contents.videoStream].header.length, contents.openDmlTotalFrames);
}

size_t LostFrames(const AviContents& contents) {
  return static_cast<size_t>(
      std::count_if(contents.frames.begin(), contents.frames.end(), [](const AviFrameChunk& f) { return f.lost; }));
}

void ReadFrameBytes(const ByteSource& source, const AviFrameChunk& frame, std::vector<uint8_t>& bytes) {
  bytes.resize(frame.size);
  source.Read(frame.offset, bytes);
}

std::string DescribeProblem(const AviProblem& problem) {
  return "offset " + std::to_string(problem.offset) + ": " + problem.reason;
}

std::string FourCCText(uint32_t fourcc) {
  std::string text(4, '?');
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<char>(fourcc >> (8 * i));
    if (c >= 0x20 && c <= 0x7E) text[static_cast<size_t>(i)] = c;
  }
  return text;
}

std::string QuotedFourCC(uint32_t fourcc) {
  std::string text(1, '\'');
  text += FourCCText(fourcc);
  text += '\'';
  return text;
}

int StreamOfChunk(uint32_t id) {
  const int high = HexDigit(static_cast<uint8_t>(id));
  const int low = HexDigit(static_cast<uint8_t>(id >> 8));
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}
