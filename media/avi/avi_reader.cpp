#include "media/avi/avi_reader.h"
#include "media/common/counted.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>

#include "media/avi/avi_index.h"
#include "media/avi/chunk_scan.h"
#include "media/avi/header_walk.h"
#include "media/avi/movi_walk.h"
#include "media/avi/riff_ids.h"
#include "media/common/fresh_memory.h"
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

bool OffsetLess(const AviFrameChunk& chunk, uint64_t offset) { return chunk.offset < offset; }

class AviParser {
 public:
  AviParser(const ByteSource& source, const AviReadOptions& options, AviContents& out, bool headersOnly = false)
      : source_(source), options_(options), out_(out), fileSize_(source.Size()), headersOnly_(headersOnly) {}

  void Parse();

 private:
  uint32_t Load32(uint64_t offset) const {
    std::array<uint8_t, 4> b{};
    source_.Read(offset, b);
    return LoadLe32(b.data());
  }
  std::vector<uint8_t> LoadBytes(uint64_t offset, uint64_t count) const {
    // Where memory is addressed with 32 bits (WebAssembly), a larger count
    // must fail as an allocation, not load fewer bytes.
    if (count > SIZE_MAX) throw std::bad_alloc();
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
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

  // The part's end as far as its size can be trusted: a size of 0, or one
  // that ends inside its chunks, is what a writer that never closed the
  // file leaves; the part then goes on to the end of the file.
  uint64_t PartEnd(const ChunkHeader& part);
  // Where the chunks of a RIFF part end: its end, or a RIFF part that
  // begins before it.
  uint64_t ParseRiffPart(uint64_t start, uint64_t end, bool first);
  void ParseHeader(const HeaderWalk& walk);
  bool CopyStreamChunk(const HeaderChunk& chunk, std::vector<uint8_t>& into);
  void ParseVideoFormat(const HeaderChunk& strf, unsigned stream);
  // The 'movi' list's end as far as its size can be trusted, within `end`.
  uint64_t MoviEnd(const ChunkHeader& movi, uint64_t end);
  // Where the walk ended: `end`, or a RIFF part that begins before it.
  uint64_t WalkMovi(uint64_t start, uint64_t end, bool insideRec);
  // Goes on after damage at `position`; the position to walk on from, or
  // `end` when no chunk follows.
  uint64_t Resync(uint64_t position, uint64_t end, const ChunkHeader& damaged, bool headerFits,
                  AviFrameChunk* previous);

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
  const bool headersOnly_;  // the headers of data still arriving: no 'movi', no indexes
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
    Stop(chunk.position, ChunkCutReason(chunk.id, chunk.size, end == fileSize_));
    return false;
  }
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
    if (fileSize_ - position < kListHeaderBytes) {
      Stop(position, "RIFF part too short to have a form type");
      break;
    }
    const uint32_t form = Load32(position + kChunkHeaderBytes);
    if (!first && form != kAvixForm) {
      Stop(position, "RIFF part of form " + QuotedFourCC(form) + " where an OpenDML 'AVIX' part belongs");
      break;
    }
    ++out_.riffCount;
    const uint64_t end = PartEnd(part);
    if (first) firstPartEnd_ = end;
    const uint64_t stoppedAt = ParseRiffPart(position + kListHeaderBytes, end, first);
    if (!stopped_ && part.DataEnd() > fileSize_ && stoppedAt == end) {
      Stop(fileSize_, "file ends before its RIFF part does (truncated)");
    }
    position = stoppedAt == part.DataEnd() ? part.Next() : stoppedAt;
  }
  if (!out_.videoStream) Problem(0, "no video stream");
  if (headersOnly_) return;
  // The other streams are read all the same: their sound may be all a
  // player can give of the file.
  const size_t walkProblems = out_.problems.size();
  ApplyIndexes();
  if (!out_.videoStream) return;
  LeaveOutUnlisted(out_.problems.size() == walkProblems && !idx1Cut_);
  for (const AviFrameChunk& chunk : out_.chunks) {
    if (chunk.stream == *out_.videoStream && !IsPaletteChangeChunk(chunk.chunkId)) out_.frames.push_back(chunk);
  }
}

uint64_t AviParser::PartEnd(const ChunkHeader& part) {
  const uint64_t declared = part.DataEnd();
  if (declared >= fileSize_) return fileSize_;
  if (part.size >= 4 && fileSize_ - part.Next() < kChunkHeaderBytes) return declared;
  if (part.size >= 4) {
    const uint32_t next = Load32(part.Next());
    if (next == kRiffId || next == kJunkId) return declared;
  }
  Problem(part.position,
          "RIFF part of " + Counted(part.size, "byte") + " ends inside its chunks; read on to the end of the file");
  return fileSize_;
}

uint64_t AviParser::ParseRiffPart(uint64_t start, uint64_t end, bool first) {
  uint64_t position = start;
  if (first) {
    const HeaderWalk walk = WalkHeader(source_, start, end);
    ParseHeader(walk);
    if (headersOnly_) stopped_ = true;
    if (!walk.movi || headersOnly_) return end;
    position = *walk.movi;
  }
  ChunkHeader chunk;
  while (!stopped_ && position < end) {
    // A cut 'movi' list is read up to the cut: that is where a truncated
    // file's frames are.
    if (!NextChunk(position, end, chunk, true)) return end;
    // The part's size claimed more than its chunks: the next part begins.
    if (chunk.id == kRiffId) return position;
    const bool cut = chunk.DataEnd() > end;
    if (chunk.id == kListId && end - chunk.DataStart() >= 4 && Load32(chunk.DataStart()) == kMoviList) {
      if (first && firstMoviType_ == 0) firstMoviType_ = chunk.DataStart();
      const uint64_t moviEnd = MoviEnd(chunk, end);
      position = WalkMovi(chunk.DataStart() + 4, moviEnd, false);
      if (position < moviEnd) return position;
      if (cut && moviEnd == end) {
        Stop(end, end == fileSize_ ? "file ends inside the 'movi' list (truncated)"
                                   : "'movi' list runs past the end of its RIFF part");
        return end;
      }
      if (moviEnd == chunk.DataEnd()) position = chunk.Next();
      continue;
    }
    if (cut) {
      // A cut index still holds the entries before the cut.
      if (chunk.id == kIdx1Id && first) {
        idx1_ = ChunkLocation{chunk.position, static_cast<uint32_t>(end - chunk.DataStart())};
        idx1Cut_ = true;
      }
      Stop(chunk.position, ChunkCutReason(chunk.id, chunk.size, end == fileSize_));
      return end;
    }
    if (chunk.id == kIdx1Id && first) idx1_ = ChunkLocation{chunk.position, chunk.size};
    position = chunk.Next();
  }
  return std::min(position, end);
}

void AviParser::ParseHeader(const HeaderWalk& walk) {
  out_.problems.insert(out_.problems.end(), walk.problems.begin(), walk.problems.end());
  const unsigned streams = std::min(walk.streams, kMaxNamedStreams);
  out_.streams.resize(streams);
  superIndexes_.resize(streams);
  lastSize_.resize(streams);
  std::vector<bool> haveHeader(streams, false);
  bool unnamedReported = false;
  for (const HeaderChunk& chunk : walk.chunks) {
    if (chunk.id == kAvihId) {
      if (chunk.size < kAviMainHeaderBytes) {
        Problem(chunk.position, "'avih' of " + Counted(chunk.size, "byte") + ", 56 expected");
        continue;
      }
      out_.mainHeader = LoadAviMainHeader(LoadBytes(chunk.position + kChunkHeaderBytes, kAviMainHeaderBytes).data());
    } else if (chunk.id == kDmlhId) {
      out_.openDmlTotalFrames = Load32(chunk.position + kChunkHeaderBytes);
    }
    if (chunk.stream < 0) continue;
    const auto stream = static_cast<unsigned>(chunk.stream);
    if (stream >= streams) {
      // No chunk id can name a stream past these: a damaged header.
      if (!std::exchange(unnamedReported, true)) {
        Problem(chunk.position, "stream list past the " + std::to_string(kMaxNamedStreams) +
                                    " that chunk ids can name; it and those after it are ignored");
      }
      continue;
    }
    AviStream& found = out_.streams[stream];
    if (chunk.id == kStrhId) {
      if (chunk.size < kAviStreamHeaderMinBytes) {
        Problem(chunk.position, "'strh' of " + Counted(chunk.size, "byte") + ", 56 expected");
        continue;
      }
      const uint32_t size = std::min(chunk.size, kAviStreamHeaderBytes);
      found.header = LoadAviStreamHeader(LoadBytes(chunk.position + kChunkHeaderBytes, size).data(), size);
      haveHeader[stream] = true;
    } else if (chunk.id == kStrfId && haveHeader[stream]) {
      if (!CopyStreamChunk(chunk, found.format)) continue;
      if (found.header.fccType == kVideoStreamType && !out_.videoStream) ParseVideoFormat(chunk, stream);
    } else if (chunk.id == kStrnId) {
      CopyStreamChunk(chunk, found.name);
    } else if (chunk.id == kStrdId) {
      CopyStreamChunk(chunk, found.data);
    } else if (chunk.id == kIndxId) {
      superIndexes_[stream] = ChunkLocation{chunk.position, chunk.size};
    }
  }
  for (unsigned stream = 0; stream < streams; ++stream) {
    if (!haveHeader[stream]) Problem(0, "stream list " + std::to_string(stream) + " without a 'strh' header");
  }
  // Stream lists cut off before their header are no streams; those before
  // others keep their places, which the chunk ids number.
  while (!out_.streams.empty() && !haveHeader[out_.streams.size() - 1]) {
    out_.streams.pop_back();
    haveHeader.pop_back();
  }
  superIndexes_.resize(out_.streams.size());
  lastSize_.resize(out_.streams.size());
  for (const AviStream& stream : out_.streams) knownIds_.AddStream(stream.header.fccType);
}

bool AviParser::CopyStreamChunk(const HeaderChunk& chunk, std::vector<uint8_t>& into) {
  if (chunk.size > kMaxStreamChunkBytes) {
    Problem(chunk.position,
            QuotedFourCC(chunk.id) + " of " + std::to_string(chunk.size) + " bytes is too large; ignored");
    return false;
  }
  into = LoadBytes(chunk.position + kChunkHeaderBytes, chunk.size);
  return true;
}

void AviParser::ParseVideoFormat(const HeaderChunk& strf, unsigned stream) {
  if (strf.size < kBitmapInfoHeaderBytes) {
    Problem(strf.position, "video format of " + Counted(strf.size, "byte") + ", 40 expected");
    return;
  }
  const BitmapInfoHeader header = LoadBitmapInfoHeader(out_.streams[stream].format.data());
  if (header.biSize < kBitmapInfoHeaderBytes || header.biSize > strf.size) {
    Problem(strf.position, "bitmap header size " + std::to_string(header.biSize) +
                               " does not fit its 'strf' chunk of " + std::to_string(strf.size) + " bytes");
    return;
  }
  out_.videoFormat.header = header;
  const uint32_t tableBytes = std::min(strf.size - header.biSize, kMaxColourTableBytes);
  const auto table = out_.streams[stream].format.begin() + header.biSize;
  out_.videoFormat.colourTable.assign(table, table + tableBytes);
  out_.videoStream = stream;
}

uint64_t AviParser::MoviEnd(const ChunkHeader& movi, uint64_t end) {
  const uint64_t declared = movi.DataEnd();
  if (declared >= end) return end;
  if (movi.size >= 4) {
    // What follows a 'movi' list: its index, another list or part, or
    // padding before them; not the chunks of its streams.
    uint64_t after = movi.Next();
    if (end - after < kChunkHeaderBytes) return declared;
    ChunkHeader next = HeaderAt(after);
    if (next.id == kJunkId && next.Next() < end && end - next.Next() >= kChunkHeaderBytes) next = HeaderAt(next.Next());
    if (next.id == kIdx1Id || next.id == kRiffId || next.id == kJunkId ||
        (next.id == kListId && next.DataStart() + 4 <= end && Load32(next.DataStart()) != kRecList)) {
      return declared;
    }
  }
  Problem(movi.position, "'movi' list of " + Counted(movi.size, "byte") +
                             " ends before its chunks do; read on to the end of its RIFF part");
  return end;
}

uint64_t AviParser::WalkMovi(uint64_t start, uint64_t end, bool insideRec) {
  const MoviLevel level{end, end == fileSize_, false, insideRec};
  std::optional<size_t> previous;  // the last stream chunk of this list
  uint64_t position = start;
  std::array<uint8_t, kListHeaderBytes> head{};
  while (true) {
    const auto available = static_cast<size_t>(std::min<uint64_t>(head.size(), end - std::min(position, end)));
    if (available > 0) source_.Read(position, std::span(head).first(available));
    const MoviStep step = LookAtMoviChunk(position, std::span(head).first(available), level);
    switch (step.kind) {
      case MoviStepKind::End:
      case MoviStepKind::More: return std::min(position, end);
      case MoviStepKind::NextPart: return position;
      case MoviStepKind::Damage: {
        Problem(position, step.reason);
        const ChunkHeader damaged{position, step.id, step.size};
        position = Resync(position, end, damaged, step.hasHeader, previous ? &out_.chunks[*previous] : nullptr);
        previous.reset();
        continue;
      }
      case MoviStepKind::EnterList: WalkMovi(step.Next(), step.DataStart() + step.size, true); break;
      case MoviStepKind::Index: idx1_ = ChunkLocation{position, step.size}; break;
      case MoviStepKind::Chunk:
        if (static_cast<size_t>(step.stream) < out_.streams.size()) {
          const auto stream = static_cast<unsigned>(step.stream);
          out_.chunks.push_back({step.DataStart(), step.size, step.id, stream, true, false});
          knownIds_.Add(stream, step.id);
          if (step.size != 0) lastSize_[stream] = step.size;
          previous = out_.chunks.size() - 1;
        }
        break;
      case MoviStepKind::Skip: break;
    }
    // A list walked on its own goes on past its end.
    position = step.kind == MoviStepKind::EnterList ? ChunkHeader{position, step.id, step.size}.Next() : step.Next();
  }
}

uint64_t AviParser::Resync(uint64_t position, uint64_t end, const ChunkHeader& damaged, bool headerFits,
                           AviFrameChunk* previous) {
  // A chunk given too few bytes puts the damage inside its data: the search
  // starts in the chunk before, whose size is then the suspect.
  const uint64_t from = previous != nullptr ? previous->offset : position + 2;
  const std::optional<uint64_t> found = FindNextChunk(source_, from, end, knownIds_);
  if (!found) {
    gaps_.push_back({position, end});
    return end;
  }
  if (previous != nullptr && (*found < position || SizeLostToDamage(*previous, *found))) {
    AviFrameChunk& chunk = *previous;
    // The index, where there is one, may still place chunks in what this
    // chunk now covers; its entry gives the chunk's own size back.
    if (*found > position) gaps_.push_back({position, *found, true});
    chunk.size = static_cast<uint32_t>(*found - chunk.offset);
    resized_.push_back(chunk.offset);
    return *found;
  }
  if (headerFits && *found >= position + kChunkHeaderBytes && knownIds_.IsStreamChunk(damaged.id)) {
    // Only the size was damaged: the chunk ends where the next one begins.
    const auto stream = static_cast<unsigned>(StreamOfChunk(damaged.id));
    out_.chunks.push_back(
        {damaged.DataStart(), static_cast<uint32_t>(*found - damaged.DataStart()), damaged.id, stream, true, false});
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
  if (out_.videoStream && openDml[*out_.videoStream]) out_.index = AviIndexKind::OpenDml;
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
  if (!out_.videoStream) return;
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
    // frame, which some writers leave out of the index) only keeps time,
    // and the frames the stream header counts are the file's even where
    // the index stops early (a capture that died while writing it).
    if (!indexWhole) return;
    const uint64_t reach = out_.index == AviIndexKind::OpenDml ? fileSize_ : firstPartEnd_;
    const uint64_t announced = AnnouncedFrames(out_);
    uint64_t frames = 0;
    for (size_t i = 0; i < chunks.size(); ++i) {
      const AviFrameChunk& chunk = chunks[i];
      if (!isFrame(chunk)) continue;
      const bool counted = frames++ < announced;
      unlisted[i] = !chunk.listed && chunk.size != 0 && chunk.offset < reach && !counted;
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

AviContents ReadAviHeaders(const ByteSource& source) {
  AviContents contents;
  const AviReadOptions options;
  AviParser(source, options, contents, true).Parse();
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
  ResizeBytes(bytes, frame.size);
  source.Read(frame.offset, bytes);
}

std::string DescribeProblem(const AviProblem& problem) {
  return "offset " + std::to_string(problem.offset) + ": " + problem.reason;
}
