/*
 * Finds where chunks resume by testing every second byte offset, block by block. A cheap look at
 * the id picks candidates; each is then checked against the source, header and successor both,
 * before its position is returned. KnownChunkIds supplies the stream ids to accept, so streams
 * must be added in file order before the scan.
 */
#include "media/avi/chunk_scan.h"

#include <algorithm>
#include <array>

#include "media/avi/chunk_ids.h"
#include "media/avi/riff_ids.h"
#include "media/common/little_endian.h"

namespace {

constexpr uint64_t kScanBlockBytes = 64 * 1024;

constexpr uint16_t TypeOf(uint32_t chunkId) { return static_cast<uint16_t>(chunkId >> 16); }
constexpr uint16_t Type(char first, char second) {
  return static_cast<uint16_t>(static_cast<uint8_t>(first) | static_cast<uint8_t>(second) << 8);
}

// A chunk header that fits [position, end) and names something 'movi' holds.
bool FitsAsChunk(const ByteSource& source, uint64_t position, uint64_t end, const KnownChunkIds& ids, uint64_t& next) {
  // Callers keep `position` at or below `end`, or this subtraction would wrap.
  if (end - position < kChunkHeaderBytes) return false;
  std::array<uint8_t, kChunkHeaderBytes + 4> head{};
  // An empty chunk may end the range with only 8 bytes left, so the list type is read only if it
  // is there.
  const uint64_t available = std::min<uint64_t>(head.size(), end - position);
  source.Read(position, std::span(head).first(static_cast<size_t>(available)));
  const uint32_t id = LoadLe32(head.data());
  const uint32_t size = LoadLe32(head.data() + 4);
  if (size > end - position - kChunkHeaderBytes) return false;
  const bool isRecList =
      id == kListId && size >= 4 && available == head.size() && LoadLe32(head.data() + kChunkHeaderBytes) == kRecList;
  // Comparing the low two bytes accepts a standard index of whatever stream number.
  const bool isOther = id == kJunkId || (id & 0xFFFF) == (StandardIndexId(0) & 0xFFFF);
  if (!ids.IsStreamChunk(id) && !isRecList && !isOther) return false;
  // A 'rec ' list is entered: its first chunk comes next.
  next = isRecList ? position + kChunkHeaderBytes + 4 : position + kChunkHeaderBytes + size + (size & 1);
  return true;
}

bool IsPlausibleChunk(const ByteSource& source, uint64_t position, uint64_t end, const KnownChunkIds& ids) {
  uint64_t next = 0;
  if (!FitsAsChunk(source, position, end, ids, next)) return false;
  // The pad byte can carry `next` past the end: a 5-byte chunk with 13 bytes left gives end + 1.
  // Returning here also keeps the next check from wrapping.
  if (next >= end) return true;
  uint64_t after = 0;
  return FitsAsChunk(source, next, end, ids, after);
}

}  // namespace

void KnownChunkIds::AddStream(uint32_t streamType) {
  // A stream of another type still gets an empty entry, so that positions in types_ stay equal to
  // stream numbers.
  types_.emplace_back();
  std::vector<uint16_t>& types = types_.back();
  if (streamType == kVideoStreamType) types = {Type('d', 'b'), Type('d', 'c'), Type('p', 'c')};
  if (streamType == kAudioStreamType) types = {Type('w', 'b')};
  if (streamType == kTextStreamType) types = {Type('t', 'x')};
}

void KnownChunkIds::Add(unsigned stream, uint32_t chunkId) {
  if (stream >= types_.size()) return;
  std::vector<uint16_t>& types = types_[stream];
  if (std::find(types.begin(), types.end(), TypeOf(chunkId)) == types.end()) types.push_back(TypeOf(chunkId));
}

bool KnownChunkIds::IsStreamChunk(uint32_t chunkId) const {
  const int stream = StreamOfChunk(chunkId);
  if (stream < 0 || static_cast<size_t>(stream) >= types_.size()) return false;
  const std::vector<uint16_t>& types = types_[static_cast<size_t>(stream)];
  return std::find(types.begin(), types.end(), TypeOf(chunkId)) != types.end();
}

std::optional<uint64_t> FindNextChunk(const ByteSource& source, uint64_t from, uint64_t end, const KnownChunkIds& ids) {
  end = std::min(end, source.Size());
  std::vector<uint8_t> block;
  for (uint64_t start = from; start + kChunkHeaderBytes <= end; start += kScanBlockBytes) {
    // Each block overlaps the next by an id, so that none is cut in two.
    const uint64_t length = std::min<uint64_t>(kScanBlockBytes + 4, end - start);
    block.resize(static_cast<size_t>(length));
    source.Read(start, block);
    // Offsets from kScanBlockBytes on belong to the next block, which starts there.
    for (uint64_t at = 0; at + 4 <= length && at < kScanBlockBytes; at += 2) {
      const uint32_t id = LoadLe32(block.data() + at);
      // A standard index is no starting point here, though it may be the chunk that confirms one.
      if (!ids.IsStreamChunk(id) && id != kListId && id != kJunkId) continue;
      if (IsPlausibleChunk(source, start + at, end, ids)) return start + at;
    }
  }
  return std::nullopt;
}
