/*
 * Streams an AVI file out front to back, holding a table of its chunks in memory but none of their
 * bytes. The constructor writes the header list with counts still at zero; each chunk then goes
 * straight into the open 'movi' list and is noted in `chunks_`. When the next chunk would take a
 * RIFF part past the limit, the part is closed with its indexes and patched sizes, and an OpenDML
 * part follows. Finish closes the last part and writes the header list again over the first one.
 * That works because the list has the same length both times, whatever the number of chunks or
 * parts.
 */
#include "media/avi/avi_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "media/avi/riff_ids.h"
#include "media/common/little_endian.h"
#include "media/common/tool_error.h"

namespace {

// Room for this many RIFF parts in the super index: 256 GB at 1 GB each.
constexpr uint32_t kSuperIndexCapacity = 256;
// Fixed whatever the number of parts in use: 24 bytes of index header and 256 entries of 16 bytes
// make 4120.
constexpr uint32_t kSuperIndexBytes = kIndexHeaderBytes + kSuperIndexCapacity * kSuperIndexEntryBytes;
constexpr uint32_t kOpenDmlListBytes = 4 + kChunkHeaderBytes + kDmlhBytes;
constexpr uint32_t kMaxFrameBytes = 0x7FFFFFFF;  // the top bit of an OpenDML size is a flag
constexpr uint32_t kDefaultQuality = 0xFFFFFFFF;

// Starts a chunk in `out`; returns where its data begins.
size_t OpenChunk(std::vector<uint8_t>& out, uint32_t id) {
  AppendLe32(out, id);
  // The size stays 0 until CloseChunk knows it.
  AppendLe32(out, 0);
  return out.size();
}

// The returned start lies before the list type, so the size CloseChunk stores counts those 4
// bytes, as RIFF requires.
size_t OpenList(std::vector<uint8_t>& out, uint32_t type) {
  const size_t start = OpenChunk(out, kListId);
  AppendLe32(out, type);
  return start;
}

// Takes the position OpenChunk or OpenList returned. Inner chunks must be closed before the one
// around them, so that the outer size covers them and their padding.
void CloseChunk(std::vector<uint8_t>& out, size_t dataStart) {
  StoreLe32(out.data() + dataStart - 4, static_cast<uint32_t>(out.size() - dataStart));
  // The pad byte comes after the size is stored and is not part of it: 5 bytes of data store a
  // size of 5 and take up 6.
  if ((out.size() - dataStart) & 1) out.push_back(0);
}

}  // namespace

AviWriter::AviWriter(const std::string& path, AviWriterSettings settings)
    : settings_(std::move(settings)), file_(path, OutputAccess::GoesBack) {
  // Keeps a part's sizes and its 'movi'-relative offsets within their 32-bit fields.
  settings_.riffLimit = std::min<uint64_t>(settings_.riffLimit, UINT32_MAX / 2);
  // HeaderList divides by both values.
  if (settings_.rate == 0 || settings_.scale == 0) throw std::invalid_argument("AviWriter: frame rate of 0");
  if (StreamCount() > kAviWriterMaxStreams) throw std::invalid_argument("AviWriter: more than 100 streams");
  // Both tables need a slot per stream before BeginRiffPart, whose call to HeaderList reads them.
  // A chunk id of 0 means the stream has had no chunk yet.
  streamChunkIds_.assign(StreamCount(), 0);
  largestChunk_.assign(StreamCount(), 0);
  BeginRiffPart(kAviForm);
}

// Stream 0 is the video, described from the settings and `chunks_`; stream n is `otherStreams[n -
// 1]`, its header and format copied as given. Between calls only values may change, not the
// length, or Finish would overwrite the start of 'movi'.
void AviWriter::AppendStreamList(std::vector<uint8_t>& out, unsigned stream) const {
  const size_t strl = OpenList(out, kStrlList);
  const size_t strh = OpenChunk(out, kStrhId);
  if (stream == 0) {
    const BitmapInfoHeader& format = settings_.format.header;
    AviStreamHeader header;
    header.fccType = kVideoStreamType;
    header.fccHandler = settings_.fccHandler;
    header.scale = settings_.scale;
    header.rate = settings_.rate;
    header.length = static_cast<uint32_t>(
        std::count_if(chunks_.begin(), chunks_.end(), [](const ChunkEntry& c) { return c.stream == 0; }));
    header.suggestedBufferSize = largestChunk_[0];
    header.quality = kDefaultQuality;
    // The frame rectangle has 16-bit fields and a bitmap height may be negative, so -1080 becomes
    // 1080 and 40000 becomes 32767. Widening to 64 bits first keeps the absolute value of
    // INT32_MIN defined.
    header.frameRight = static_cast<int16_t>(std::min<int64_t>(std::abs(int64_t{format.biWidth}), INT16_MAX));
    header.frameBottom = static_cast<int16_t>(std::min<int64_t>(std::abs(int64_t{format.biHeight}), INT16_MAX));
    AppendAviStreamHeader(out, header);
    CloseChunk(out, strh);
    const size_t strf = OpenChunk(out, kStrfId);
    AppendBitmapInfoHeader(out, format);
    out.insert(out.end(), settings_.format.colourTable.begin(), settings_.format.colourTable.end());
    CloseChunk(out, strf);
  } else {
    const AviStream& found = settings_.otherStreams[stream - 1];
    AppendAviStreamHeader(out, found.header);
    CloseChunk(out, strh);
    const size_t strf = OpenChunk(out, kStrfId);
    out.insert(out.end(), found.format.begin(), found.format.end());
    CloseChunk(out, strf);
  }
  const bool video = stream == 0;
  const std::vector<uint8_t>& data = video ? settings_.videoData : settings_.otherStreams[stream - 1].data;
  const std::vector<uint8_t>& name = video ? settings_.videoName : settings_.otherStreams[stream - 1].name;
  for (const auto& [id, bytes] : {std::pair{kStrdId, &data}, std::pair{kStrnId, &name}}) {
    if (bytes->empty()) continue;
    const size_t chunk = OpenChunk(out, id);
    out.insert(out.end(), bytes->begin(), bytes->end());
    CloseChunk(out, chunk);
  }

  // A file of one part carries the same room as 'JUNK', which readers skip, so turning to OpenDML
  // later moves nothing.
  const size_t indx = OpenChunk(out, openDml_ ? kIndxId : kJunkId);
  if (openDml_) {
    AppendLe16(out, kSuperIndexEntryBytes / 4);  // wLongsPerEntry
    out.push_back(0);                            // bIndexSubType
    out.push_back(kIndexOfIndexes);
    AppendLe32(out, static_cast<uint32_t>(parts_.size()));
    AppendLe32(out, streamChunkIds_[stream]);
    for (int i = 0; i < 3; ++i) AppendLe32(out, 0);
    // The entries are filled in by WriteStandardIndex, so each part must have been ended before
    // this runs with `openDml_` set.
    for (const RiffPart& part : parts_) {
      const StandardIndex& index = part.indexes.at(stream);
      AppendLe64(out, index.position);
      AppendLe32(out, index.bytes);
      AppendLe32(out, index.duration);
    }
  }
  // Zeroes the unused entries, or the whole chunk when it is 'JUNK'. The limit on parts in
  // BeginRiffPart keeps this from cutting entries off.
  out.resize(indx + kSuperIndexBytes, 0);
  CloseChunk(out, indx);
  CloseChunk(out, strl);
}

// Runs once from the constructor, with no parts or chunks yet, and again from Finish with the
// final figures.
std::vector<uint8_t> AviWriter::HeaderList() const {
  const BitmapInfoHeader& format = settings_.format.header;
  const size_t firstPartEnd = parts_.size() > 1 ? parts_[1].firstChunk : chunks_.size();
  const auto framesIn = [&](size_t begin, size_t end) {
    return static_cast<uint32_t>(std::count_if(chunks_.begin() + static_cast<ptrdiff_t>(begin),
                                               chunks_.begin() + static_cast<ptrdiff_t>(end),
                                               [](const ChunkEntry& c) { return c.stream == 0; }));
  };

  std::vector<uint8_t> out;
  const size_t hdrl = OpenList(out, kHdrlList);

  AviMainHeader main;
  // For example, scale 1001 and rate 30000 give 33366.67, stored as 33367.
  main.microSecPerFrame = static_cast<uint32_t>(std::llround(1e6 * settings_.scale / settings_.rate));
  // The largest video chunk times the frame rate: 100000 bytes at 30/1 gives 3000000. The product
  // is taken in 64 bits and capped to the field.
  main.maxBytesPerSec = static_cast<uint32_t>(
      std::min<uint64_t>(UINT32_MAX, uint64_t{largestChunk_[0]} * settings_.rate / settings_.scale));
  main.flags = kAvifHasIndex | (StreamCount() > 1 ? kAvifIsInterleaved : 0);
  // Counts the first RIFF part alone; 'dmlh' below has the total. With parts of 1000 and 500
  // frames, this is 1000 and 'dmlh' says 1500.
  main.totalFrames = framesIn(0, firstPartEnd);
  main.streams = static_cast<uint32_t>(StreamCount());
  main.suggestedBufferSize = *std::max_element(largestChunk_.begin(), largestChunk_.end());
  main.width = static_cast<uint32_t>(std::abs(int64_t{format.biWidth}));
  main.height = static_cast<uint32_t>(std::abs(int64_t{format.biHeight}));
  const size_t avih = OpenChunk(out, kAvihId);
  AppendAviMainHeader(out, main);
  CloseChunk(out, avih);

  for (unsigned stream = 0; stream < StreamCount(); ++stream) AppendStreamList(out, stream);

  // The OpenDML list carries the frame count of all parts.
  const size_t odml = OpenChunk(out, openDml_ ? kListId : kJunkId);
  if (openDml_) {
    AppendLe32(out, kOdmlList);
    const size_t dmlh = OpenChunk(out, kDmlhId);
    AppendLe32(out, framesIn(0, chunks_.size()));
    out.resize(dmlh + kDmlhBytes, 0);
    CloseChunk(out, dmlh);
  }
  // Gives the 'JUNK' form the length of the filled list, keeping the header list's size fixed.
  out.resize(odml + kOpenDmlListBytes, 0);
  CloseChunk(out, odml);
  CloseChunk(out, hdrl);
  return out;
}

// Leaves the RIFF and 'movi' sizes at 0 for EndRiffPart to patch. Only the first part, of the AVI
// form, carries headers.
void AviWriter::BeginRiffPart(uint32_t form) {
  if (parts_.size() == kSuperIndexCapacity) {
    throw ToolError(file_.path(),
                    "too large for an AVI file: more than " + std::to_string(kSuperIndexCapacity) + " RIFF parts");
  }
  RiffPart part{file_.Position(), 0, chunks_.size(), std::vector<StandardIndex>(StreamCount())};
  std::vector<uint8_t> out;
  OpenChunk(out, kRiffId);
  AppendLe32(out, form);
  if (form == kAviForm) {
    const std::vector<uint8_t> headers = HeaderList();
    out.insert(out.end(), headers.begin(), headers.end());
  }
  // Taken before OpenList adds to `out`, so it is the file position of the 'LIST' id itself.
  part.moviPosition = part.position + out.size();
  OpenList(out, kMoviList);
  file_.Write(out);
  parts_.push_back(std::move(part));
}

// An estimate for a video stream alone at the default part limit. Frames of 1001 bytes take 8 +
// 1001 + 1 + 16 = 1026 each, so 1000 of them give 1042384 with the headers.
uint64_t AviFileBytes(uint64_t frameBytes, uint64_t frames) {
  // The headers take well under this; each frame its chunk, its idx1 entry
  // and, past the first RIFF part, its standard index entry.
  constexpr uint64_t kHeaderBytes = 16384;
  const uint64_t perFrame = kChunkHeaderBytes + frameBytes + (frameBytes & 1) + kIdx1EntryBytes;
  const uint64_t plain = kHeaderBytes + perFrame * frames;
  return plain <= kDefaultRiffLimit ? plain : plain + uint64_t{kStandardIndexEntryBytes} * frames;
}

// The room the indexes at the end of `part` would take with `chunks` chunks. Standard indexes
// count even before the file is OpenDML, because closing a part to start another adds them. Two
// streams and 1000 chunks in the first part need 2 * 32 + 8000 for these and 8 + 16000 for 'idx1',
// 24072 in all.
uint64_t AviWriter::IndexBytes(const RiffPart& part, size_t chunks) const {
  const uint64_t standardIndexes =
      StreamCount() * uint64_t{kChunkHeaderBytes + kIndexHeaderBytes} + uint64_t{kStandardIndexEntryBytes} * chunks;
  const uint64_t idx1 = part.position == 0 ? kChunkHeaderBytes + uint64_t{kIdx1EntryBytes} * chunks : 0;
  return standardIndexes + idx1;
}

// Length in the stream's own units: a chunk counts as 1 when the sample size is 0, otherwise as
// its whole samples, so 4096 bytes of 4-byte samples count 1024.
uint32_t AviWriter::Duration(unsigned stream, uint32_t bytes) const {
  if (stream == 0) return 1;
  const uint32_t sampleSize = settings_.otherStreams[stream - 1].header.sampleSize;
  return sampleSize == 0 ? 1 : bytes / sampleSize;
}

void AviWriter::WriteFrame(std::span<const uint8_t> data, uint32_t chunkId, bool keyframe) {
  if (StreamOfChunk(chunkId) != 0) throw std::invalid_argument("AviWriter: chunk id of another stream");
  Write(data, chunkId, 0, keyframe);
}

void AviWriter::WriteChunk(std::span<const uint8_t> data, uint32_t chunkId, bool keyframe) {
  const int stream = StreamOfChunk(chunkId);
  if (stream < 1 || static_cast<size_t>(stream) >= StreamCount()) {
    throw std::invalid_argument("AviWriter: chunk id of no other stream");
  }
  Write(data, chunkId, static_cast<unsigned>(stream), keyframe);
}

void AviWriter::Write(std::span<const uint8_t> data, uint32_t chunkId, unsigned stream, bool keyframe) {
  if (finished_) throw std::logic_error("AviWriter: chunk after Finish");
  if (data.size() > kMaxFrameBytes) {
    throw ToolError(file_.path(), "chunk of " + std::to_string(data.size()) + " bytes is too large for an AVI file");
  }
  const auto size = static_cast<uint32_t>(data.size());
  const uint64_t chunkBytes = kChunkHeaderBytes + uint64_t{size} + (size & 1);
  // This reference dangles once BeginRiffPart adds to `parts_`; do not use it past the switch
  // below.
  const RiffPart& part = parts_.back();
  const size_t chunksInPart = chunks_.size() - part.firstChunk;
  const uint64_t projected = file_.Position() + chunkBytes - part.position + IndexBytes(part, chunksInPart + 1);
  // The first chunk of a part is exempt, so one larger than the limit is still written instead of
  // opening empty parts without end.
  if (chunksInPart > 0 && projected > settings_.riffLimit) {
    // Must be set before EndRiffPart, which otherwise would leave the first part without standard
    // indexes.
    openDml_ = true;
    EndRiffPart();
    BeginRiffPart(kAvixForm);
  }
  if (streamChunkIds_[stream] == 0) streamChunkIds_[stream] = chunkId;
  // The offset is that of the chunk's header, so it is taken before the header is written.
  chunks_.push_back({file_.Position(), size, chunkId, stream, keyframe});
  largestChunk_[stream] = std::max(largestChunk_[stream], size);
  std::array<uint8_t, kChunkHeaderBytes> header{};
  StoreLe32(header.data(), chunkId);
  StoreLe32(header.data() + 4, size);
  file_.Write(header);
  file_.Write(data);
  if (size & 1) file_.Write(std::array<uint8_t, 1>{0});
}

void AviWriter::WriteStandardIndex(RiffPart& part, unsigned stream) {
  std::vector<uint8_t> out;
  const size_t ix = OpenChunk(out, StandardIndexId(stream));
  const size_t countAt = out.size() + 4;
  AppendLe16(out, kStandardIndexEntryBytes / 4);  // wLongsPerEntry
  out.push_back(0);                               // bIndexSubType
  out.push_back(kIndexOfChunks);
  AppendLe32(out, 0);  // nEntriesInUse, counted below
  AppendLe32(out, streamChunkIds_[stream]);
  AppendLe64(out, part.moviPosition);  // qwBaseOffset
  AppendLe32(out, 0);
  uint32_t entries = 0;
  StandardIndex& index = part.indexes[stream];
  for (size_t i = part.firstChunk; i < chunks_.size(); ++i) {
    const ChunkEntry& chunk = chunks_[i];
    if (chunk.stream != stream) continue;
    // Points at the chunk's data, not its header: the first chunk starts 12 bytes after the 'LIST'
    // id, giving 20.
    AppendLe32(out, static_cast<uint32_t>(chunk.offset + kChunkHeaderBytes - part.moviPosition));
    // The top bit marks a chunk that is not a keyframe; the size check in Write keeps that bit
    // free.
    AppendLe32(out, chunk.size | (chunk.keyframe ? 0 : kStandardIndexNotKeyframe));
    index.duration += Duration(stream, chunk.size);
    ++entries;
  }
  StoreLe32(out.data() + countAt, entries);
  CloseChunk(out, ix);
  index.position = file_.Position();
  // Includes the index chunk's own 8-byte header, matching `position`, where that header starts.
  index.bytes = static_cast<uint32_t>(out.size());
  file_.Write(out);
}

void AviWriter::WriteIdx1() {
  const RiffPart& first = parts_.front();
  const size_t end = parts_.size() > 1 ? parts_[1].firstChunk : chunks_.size();
  // Offsets count from the 'movi' list type, as most readers expect.
  const uint64_t base = first.moviPosition + kChunkHeaderBytes;
  std::vector<uint8_t> out;
  const size_t idx1 = OpenChunk(out, kIdx1Id);
  for (size_t i = 0; i < end; ++i) {
    const ChunkEntry& chunk = chunks_[i];
    AppendLe32(out, chunk.chunkId);
    AppendLe32(out, chunk.keyframe ? kAviifKeyframe : 0);
    // Points at the chunk's header, unlike the standard index: the first chunk gets 4.
    AppendLe32(out, static_cast<uint32_t>(chunk.offset - base));
    AppendLe32(out, chunk.size);
  }
  CloseChunk(out, idx1);
  file_.Write(out);
}

// The stored size leaves out the 8-byte header: a chunk from 0 to 1000 gets 992.
void AviWriter::PatchSize(uint64_t chunkPosition, uint64_t endPosition) {
  std::array<uint8_t, 4> size{};
  StoreLe32(size.data(), static_cast<uint32_t>(endPosition - chunkPosition - kChunkHeaderBytes));
  file_.WriteAt(chunkPosition + 4, size);
}

// The order sets the nesting: standard indexes go in before the 'movi' size is patched and so lie
// inside that list, while 'idx1' follows it but still falls within the RIFF size.
void AviWriter::EndRiffPart() {
  RiffPart& part = parts_.back();
  if (openDml_) {
    for (unsigned stream = 0; stream < StreamCount(); ++stream) WriteStandardIndex(part, stream);
  }
  PatchSize(part.moviPosition, file_.Position());
  if (parts_.size() == 1) WriteIdx1();
  PatchSize(part.position, file_.Position());
}

void AviWriter::Finish() {
  if (finished_) throw std::logic_error("AviWriter: Finish twice");
  finished_ = true;
  EndRiffPart();
  // The last part must be ended first, as the super index needs its positions. The list goes back
  // right after the RIFF id, size and form.
  file_.WriteAt(kListHeaderBytes, HeaderList());
  file_.Commit();
}
