/*
 * Streams frames to disk as they come and keeps only their positions and sizes in memory. The
 * constructor writes a RIFF header with provisional values, and WriteFrame appends one chunk and
 * one entry in frames_ per call. When a part would outgrow the limit, WriteFrame closes it with
 * EndRiffPart and opens the next with BeginRiffPart. Finish closes the last part and then rewrites
 * the header list in place, which works because HeaderList gives the same length at both calls.
 */
#include "avi/avi_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "avi/riff_ids.h"
#include "common/little_endian.h"
#include "common/tool_error.h"

namespace {

// Room for this many RIFF parts in the super index: 256 GB at 1 GB each.
constexpr uint32_t kSuperIndexCapacity = 256;
constexpr uint32_t kSuperIndexBytes = kIndexHeaderBytes + kSuperIndexCapacity * kSuperIndexEntryBytes;
constexpr uint32_t kOpenDmlListBytes = 4 + kChunkHeaderBytes + kDmlhBytes;
constexpr uint32_t kMaxFrameBytes = 0x7FFFFFFF;  // the top bit of an OpenDML size is a flag
constexpr uint16_t kStreamZero = '0' | '0' << 8;
constexpr uint32_t kDefaultQuality = 0xFFFFFFFF;

// Starts a chunk in `out`; returns where its data begins.
size_t OpenChunk(std::vector<uint8_t>& out, uint32_t id) {
  // The size stays 0 until CloseChunk, or PatchSize for chunks already on disk, fills it in.
  AppendLe32(out, id);
  AppendLe32(out, 0);
  return out.size();
}

size_t OpenList(std::vector<uint8_t>& out, uint32_t type) {
  const size_t start = OpenChunk(out, kListId);
  AppendLe32(out, type);
  return start;
}

// The size field lies in the 4 bytes before the data. The pad byte goes in after the size is
// stored and is not counted: 5 data bytes give a size of 5 and take 6 bytes.
void CloseChunk(std::vector<uint8_t>& out, size_t dataStart) {
  StoreLe32(out.data() + dataStart - 4, static_cast<uint32_t>(out.size() - dataStart));
  if ((out.size() - dataStart) & 1) out.push_back(0);
}

}  // namespace

AviWriter::AviWriter(const std::string& path, AviWriterSettings settings)
    : settings_(std::move(settings)), file_(path) {
  // Sizes and index offsets within a part are stored in 32 bits, so a larger limit is cut to
  // 2147483647.
  settings_.riffLimit = std::min<uint64_t>(settings_.riffLimit, UINT32_MAX / 2);
  // HeaderList divides by both values, so this check has to come before BeginRiffPart.
  if (settings_.rate == 0 || settings_.scale == 0) throw std::invalid_argument("AviWriter: frame rate of 0");
  BeginRiffPart(kAviForm);
}

// Runs first from the constructor, with parts_ and frames_ still empty, and again from Finish with
// everything known. Each field whose value changes in between must keep its width, or the second
// copy would run over the 'movi' list behind it.
std::vector<uint8_t> AviWriter::HeaderList() const {
  const BitmapInfoHeader& format = settings_.format.header;
  const auto width = static_cast<uint32_t>(std::abs(int64_t{format.biWidth}));
  const auto height = static_cast<uint32_t>(std::abs(int64_t{format.biHeight}));
  // This header counts the frames of the first part only; the stream header and 'dmlh' below carry
  // the full count.
  const auto framesInFirstPart = static_cast<uint32_t>(
      parts_.size() > 1 ? parts_[1].firstFrame : frames_.size());

  std::vector<uint8_t> out;
  const size_t hdrl = OpenList(out, kHdrlList);

  AviMainHeader main;
  // A rate of 25 and a scale of 1 give 40000 microseconds.
  main.microSecPerFrame = static_cast<uint32_t>(std::llround(1e6 * settings_.scale / settings_.rate));
  main.maxBytesPerSec = static_cast<uint32_t>(std::min<uint64_t>(
      UINT32_MAX, uint64_t{largestFrame_} * settings_.rate / settings_.scale));
  main.flags = kAvifHasIndex;
  main.totalFrames = framesInFirstPart;
  main.streams = 1;
  main.suggestedBufferSize = largestFrame_;
  main.width = width;
  main.height = height;
  const size_t avih = OpenChunk(out, kAvihId);
  AppendAviMainHeader(out, main);
  CloseChunk(out, avih);

  const size_t strl = OpenList(out, kStrlList);
  AviStreamHeader stream;
  stream.fccType = kVideoStreamType;
  stream.fccHandler = settings_.fccHandler;
  stream.scale = settings_.scale;
  stream.rate = settings_.rate;
  stream.length = static_cast<uint32_t>(frames_.size());
  stream.suggestedBufferSize = largestFrame_;
  stream.quality = kDefaultQuality;
  // The rectangle's fields are 16-bit signed, so larger pictures are cut to 32767 here; the main
  // header keeps the full size.
  stream.frameRight = static_cast<int16_t>(std::min<uint32_t>(width, INT16_MAX));
  stream.frameBottom = static_cast<int16_t>(std::min<uint32_t>(height, INT16_MAX));
  const size_t strh = OpenChunk(out, kStrhId);
  AppendAviStreamHeader(out, stream);
  CloseChunk(out, strh);

  const size_t strf = OpenChunk(out, kStrfId);
  AppendBitmapInfoHeader(out, format);
  out.insert(out.end(), settings_.format.colourTable.begin(), settings_.format.colourTable.end());
  CloseChunk(out, strf);

  const size_t indx = OpenChunk(out, openDml_ ? kIndxId : kJunkId);
  if (openDml_) {
    AppendLe16(out, kSuperIndexEntryBytes / 4);  // wLongsPerEntry
    out.push_back(0);                             // bIndexSubType
    out.push_back(kIndexOfIndexes);
    AppendLe32(out, static_cast<uint32_t>(parts_.size()));
    AppendLe32(out, streamChunkId_);
    for (int i = 0; i < 3; ++i) AppendLe32(out, 0);
    for (size_t i = 0; i < parts_.size(); ++i) {
      // A part ends where the next one starts: with 150 frames and parts starting at 0 and 100,
      // the entries say 100 and 50 frames.
      const size_t end = i + 1 < parts_.size() ? parts_[i + 1].firstFrame : frames_.size();
      AppendLe64(out, parts_[i].standardIndexPosition);
      AppendLe32(out, parts_[i].standardIndexBytes);
      AppendLe32(out, static_cast<uint32_t>(end - parts_[i].firstFrame));
    }
  }
  // Padding to the full capacity keeps the length the same for any number of parts, and for 'JUNK'
  // as well.
  out.resize(indx + kSuperIndexBytes, 0);
  CloseChunk(out, indx);
  CloseChunk(out, strl);

  // The OpenDML list carries the frame count of all parts.
  const size_t odml = OpenChunk(out, openDml_ ? kListId : kJunkId);
  if (openDml_) {
    AppendLe32(out, kOdmlList);
    const size_t dmlh = OpenChunk(out, kDmlhId);
    AppendLe32(out, static_cast<uint32_t>(frames_.size()));
    out.resize(dmlh + kDmlhBytes, 0);
    CloseChunk(out, dmlh);
  }
  out.resize(odml + kOpenDmlListBytes, 0);
  CloseChunk(out, odml);
  CloseChunk(out, hdrl);
  return out;
}

// The part joins parts_ only at the end, so the first HeaderList call sees none. The RIFF and
// 'movi' sizes go out as 0 and are patched by EndRiffPart.
void AviWriter::BeginRiffPart(uint32_t form) {
  if (parts_.size() == kSuperIndexCapacity) {
    throw ToolError(file_.path(), "too large for an AVI file: more than " + std::to_string(kSuperIndexCapacity) +
                                      " RIFF parts");
  }
  RiffPart part{file_.Position(), 0, frames_.size()};
  std::vector<uint8_t> out;
  OpenChunk(out, kRiffId);
  AppendLe32(out, form);
  if (form == kAviForm) {
    const std::vector<uint8_t> headers = HeaderList();
    out.insert(out.end(), headers.begin(), headers.end());
  }
  part.moviPosition = part.position + out.size();
  OpenList(out, kMoviList);
  file_.Write(out);
  parts_.push_back(part);
}

// Counts an idx1 entry for every frame although only the first part has them, and adds standard
// index entries only when the plain total passes kDefaultRiffLimit.
uint64_t AviFileBytes(uint64_t frameBytes, uint64_t frames) {
  // The headers take well under this; each frame its chunk, its idx1 entry
  // and, past the first RIFF part, its standard index entry.
  constexpr uint64_t kHeaderBytes = 16384;
  const uint64_t perFrame = kChunkHeaderBytes + frameBytes + (frameBytes & 1) + kIdx1EntryBytes;
  const uint64_t plain = kHeaderBytes + perFrame * frames;
  return plain <= kDefaultRiffLimit ? plain : plain + uint64_t{kStandardIndexEntryBytes} * frames;
}

// The standard index is counted even while the file is still plain AVI 1.0, because the first part
// needs one too if a second part follows. Only the part at position 0 carries an idx1.
uint64_t AviWriter::IndexBytes(const RiffPart& part, size_t frames) const {
  const uint64_t standardIndex = kChunkHeaderBytes + kIndexHeaderBytes + uint64_t{kStandardIndexEntryBytes} * frames;
  const uint64_t idx1 = part.position == 0 ? kChunkHeaderBytes + uint64_t{kIdx1EntryBytes} * frames : 0;
  return standardIndex + idx1;
}

void AviWriter::WriteFrame(std::span<const uint8_t> data, uint32_t chunkId, bool keyframe) {
  // Ids are little-endian, so the low 16 bits are the first two characters, the stream number.
  if ((chunkId & 0xFFFF) != kStreamZero) throw std::invalid_argument("AviWriter: chunk id of another stream");
  if (finished_) throw std::logic_error("AviWriter: frame after Finish");
  if (data.size() > kMaxFrameBytes) {
    throw ToolError(file_.path(), "frame of " + std::to_string(data.size()) + " bytes is too large for an AVI file");
  }
  const auto size = static_cast<uint32_t>(data.size());
  // A frame of 100 bytes takes 108 with its header, and one of 101 takes 110 with header and pad
  // byte.
  const uint64_t chunkBytes = kChunkHeaderBytes + uint64_t{size} + (size & 1);
  const RiffPart& part = parts_.back();
  const size_t framesInPart = frames_.size() - part.firstFrame;
  const uint64_t projected = file_.Position() + chunkBytes - part.position + IndexBytes(part, framesInPart + 1);
  // A part takes its first frame whatever its size, so an oversized frame gets a part of its own
  // instead of leaving empty ones behind.
  if (framesInPart > 0 && projected > settings_.riffLimit) {
    // Must be set before EndRiffPart, which writes the closing part's standard index only in
    // OpenDML mode. The reference `part` may dangle once BeginRiffPart has grown parts_.
    openDml_ = true;
    EndRiffPart();
    BeginRiffPart(kAvixForm);
  }
  if (frames_.empty()) streamChunkId_ = chunkId;
  // Taken before the header is written, so that the offset points at the chunk header.
  frames_.push_back({file_.Position(), size, chunkId, keyframe});
  largestFrame_ = std::max(largestFrame_, size);
  std::array<uint8_t, kChunkHeaderBytes> header{};
  StoreLe32(header.data(), chunkId);
  StoreLe32(header.data() + 4, size);
  file_.Write(header);
  file_.Write(data);
  if (size & 1) file_.Write(std::array<uint8_t, 1>{0});
}

void AviWriter::WriteStandardIndex(RiffPart& part) {
  const size_t end = frames_.size();
  std::vector<uint8_t> out;
  const size_t ix = OpenChunk(out, StandardIndexId(0));
  AppendLe16(out, kStandardIndexEntryBytes / 4);  // wLongsPerEntry
  out.push_back(0);                                // bIndexSubType
  out.push_back(kIndexOfChunks);
  AppendLe32(out, static_cast<uint32_t>(end - part.firstFrame));
  AppendLe32(out, streamChunkId_);
  AppendLe64(out, part.moviPosition);  // qwBaseOffset
  AppendLe32(out, 0);
  for (size_t i = part.firstFrame; i < end; ++i) {
    const FrameEntry& frame = frames_[i];
    // Offsets lead to the frame's data and count from the 'LIST' of this part, so they fit 32 bits
    // however long the file is. The first frame gets 20: 12 bytes of list header and 8 of chunk
    // header.
    AppendLe32(out, static_cast<uint32_t>(frame.offset + kChunkHeaderBytes - part.moviPosition));
    AppendLe32(out, frame.size | (frame.keyframe ? 0 : kStandardIndexNotKeyframe));
  }
  CloseChunk(out, ix);
  // HeaderList later copies position and length into the super index; the length includes the
  // chunk header.
  part.standardIndexPosition = file_.Position();
  part.standardIndexBytes = static_cast<uint32_t>(out.size());
  file_.Write(out);
}

void AviWriter::WriteIdx1() {
  const RiffPart& first = parts_.front();
  const size_t end = parts_.size() > 1 ? parts_[1].firstFrame : frames_.size();
  // Offsets count from the 'movi' list type, as most readers expect.
  const uint64_t base = first.moviPosition + kChunkHeaderBytes;
  std::vector<uint8_t> out;
  const size_t idx1 = OpenChunk(out, kIdx1Id);
  for (size_t i = 0; i < end; ++i) {
    const FrameEntry& frame = frames_[i];
    AppendLe32(out, frame.chunkId);
    AppendLe32(out, frame.keyframe ? kAviifKeyframe : 0);
    // Unlike the standard index, this points at the chunk header: the first frame gets 4, just
    // past the list type.
    AppendLe32(out, static_cast<uint32_t>(frame.offset - base));
    AppendLe32(out, frame.size);
  }
  CloseChunk(out, idx1);
  file_.Write(out);
}

// For a chunk at 12 that ends at 100, this stores 80 at position 16.
void AviWriter::PatchSize(uint64_t chunkPosition, uint64_t endPosition) {
  std::array<uint8_t, 4> size{};
  StoreLe32(size.data(), static_cast<uint32_t>(endPosition - chunkPosition - kChunkHeaderBytes));
  file_.WriteAt(chunkPosition + 4, size);
}

// The order sets the nesting: the standard index lies inside 'movi', so it is written before that
// size is patched, while idx1 follows 'movi' but still counts towards the RIFF size.
void AviWriter::EndRiffPart() {
  RiffPart& part = parts_.back();
  if (openDml_) WriteStandardIndex(part);
  PatchSize(part.moviPosition, file_.Position());
  if (parts_.size() == 1) WriteIdx1();
  PatchSize(part.position, file_.Position());
}

void AviWriter::Finish() {
  if (finished_) throw std::logic_error("AviWriter: Finish twice");
  // Set before any writing, so a Finish that throws cannot be called again.
  finished_ = true;
  EndRiffPart();
  // EndRiffPart has to come first, as it supplies the last part's index position. The target is
  // just past the first RIFF header, and Commit follows once the headers are final.
  file_.WriteAt(kListHeaderBytes, HeaderList());
  file_.Commit();
}
