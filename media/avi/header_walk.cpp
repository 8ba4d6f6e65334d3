#include "media/avi/header_walk.h"

#include <algorithm>
#include <array>

#include "media/avi/avi_headers.h"
#include "media/avi/chunk_ids.h"
#include "media/avi/riff_ids.h"
#include "media/common/counted.h"
#include "media/common/little_endian.h"

namespace {

constexpr uint64_t kScanBlockBytes = 64 * 1024;
// A stream header with its frame rectangle as four 32-bit numbers.
constexpr uint32_t kLongestStreamHeader = 64;

constexpr std::array kKeptIds = {kAvihId, kStrhId, kStrfId, kStrnId, kStrdId, kIndxId, kDmlhId};
constexpr std::array kOtherHeaderIds = {kJunkId, kVprpId, kIdx1Id};
// Lists whose chunks are walked one by one.
constexpr std::array kEnteredLists = {kHdrlList, kStrlList, kOdmlList};
constexpr std::array kKnownLists = {kHdrlList, kStrlList, kOdmlList, kMoviList, kInfoList};

template <typename List>
bool Contains(const List& list, uint32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// A size the chunk's kind rules out.
bool SizeRuledOut(uint32_t id, uint32_t size) {
  if (id == kAvihId) return size != kAviMainHeaderBytes;
  if (id == kStrhId) return size < kAviStreamHeaderMinBytes || size > kLongestStreamHeader;
  if (id == kDmlhId) return size < 4;
  return false;
}

class HeaderWalker {
 public:
  HeaderWalker(const ByteSource& source, uint64_t end, bool moreMayCome)
      : source_(source), end_(std::min(end, source.Size())), moreMayCome_(moreMayCome) {}

  HeaderWalk Walk(uint64_t start);

 private:
  struct ListClaim {
    uint32_t type;
    uint64_t position;
    uint32_t size;
    int stream;  // of a 'strl'
  };

  uint32_t Load32(uint64_t offset) const {
    std::array<uint8_t, 4> b{};
    source_.Read(offset, b);
    return LoadLe32(b.data());
  }
  // Whether a chunk header that could belong here lies at `position`: the
  // end of the bytes, a chunk or list the headers hold, or another with a
  // printable id (and list type) and a size that fits.
  bool PlausibleAt(uint64_t position) const;
  // The next chunk at or after `from` whose id (and list type) the headers
  // hold, or nothing.
  std::optional<uint64_t> FindHeaderChunk(uint64_t from) const;
  bool IsHeaderChunk(const uint8_t* at, uint64_t available) const;
  // Goes on after damage at `position`; false when nothing follows.
  bool Resync(uint64_t& position, uint64_t from);
  void CheckListClaims();

  const ByteSource& source_;
  const uint64_t end_;
  const bool moreMayCome_;
  HeaderWalk walk_;
  std::vector<ListClaim> lists_;
  std::vector<uint64_t> boundaries_;  // where the walk found a chunk
  bool streamHasHeader_ = false;
};

bool HeaderWalker::IsHeaderChunk(const uint8_t* at, uint64_t available) const {
  const uint32_t id = LoadLe32(at);
  if (Contains(kKeptIds, id) || Contains(kOtherHeaderIds, id)) return true;
  return id == kListId && available >= kListHeaderBytes && Contains(kKnownLists, LoadLe32(at + kChunkHeaderBytes));
}

bool HeaderWalker::PlausibleAt(uint64_t position) const {
  // A pad byte past the end is no damage.
  if (position >= end_) return true;
  if (end_ - position < kChunkHeaderBytes) return end_ - position == 0 || moreMayCome_;
  std::array<uint8_t, kListHeaderBytes> head{};
  const uint64_t available = std::min<uint64_t>(head.size(), end_ - position);
  source_.Read(position, std::span(head).first(available));
  // The lists and chunks of the headers check their own sizes.
  if (IsHeaderChunk(head.data(), available)) return true;
  const uint32_t id = LoadLe32(head.data());
  const uint64_t size = LoadLe32(head.data() + 4);
  if (!IsPrintableFourCC(id)) return false;
  if (id == kListId && available == head.size() && !IsPrintableFourCC(LoadLe32(head.data() + kChunkHeaderBytes))) {
    return false;
  }
  return moreMayCome_ || size <= source_.Size() - position - kChunkHeaderBytes;
}

std::optional<uint64_t> HeaderWalker::FindHeaderChunk(uint64_t from) const {
  from += from & 1;  // chunks lie at even offsets
  std::vector<uint8_t> block;
  for (uint64_t start = from; start + kChunkHeaderBytes <= end_; start += kScanBlockBytes) {
    // Each block overlaps the next by a list header, so that none is cut.
    const uint64_t length = std::min<uint64_t>(kScanBlockBytes + kListHeaderBytes, end_ - start);
    block.resize(length);
    source_.Read(start, block);
    for (uint64_t at = 0; at + 4 <= length && at < kScanBlockBytes; at += 2) {
      if (IsHeaderChunk(block.data() + at, length - at)) return start + at;
    }
  }
  return std::nullopt;
}

bool HeaderWalker::Resync(uint64_t& position, uint64_t from) {
  const std::optional<uint64_t> found = FindHeaderChunk(from);
  if (!found) {
    if (moreMayCome_) {
      walk_.outOfBytes = true;
    } else {
      walk_.problems.push_back({position, "nothing after offset " + std::to_string(position) +
                                              " reads as a header chunk; no 'movi' list found"});
    }
    return false;
  }
  position = *found;
  return true;
}

void HeaderWalker::CheckListClaims() {
  // Every list should end where one of the chunks the walk found begins,
  // and after the last of its own: the stream lists for 'hdrl', the
  // stream's chunks for 'strl'.
  std::sort(boundaries_.begin(), boundaries_.end());
  uint64_t lastList = 0;
  for (const ListClaim& list : lists_) {
    if (list.type != kHdrlList) lastList = std::max(lastList, list.position);
  }
  std::vector<uint64_t> lastOfStream(walk_.streams, 0);
  for (const HeaderChunk& chunk : walk_.chunks) {
    if (chunk.stream >= 0) lastOfStream[static_cast<size_t>(chunk.stream)] = chunk.position;
  }
  const auto lastInside = [&](const ListClaim& list) {
    if (list.type == kHdrlList) return std::max(list.position, lastList);
    if (list.type == kStrlList && list.stream >= 0) {
      return std::max(list.position, lastOfStream[static_cast<size_t>(list.stream)]);
    }
    return list.position;
  };
  for (const ListClaim& list : lists_) {
    const uint64_t end = list.position + kChunkHeaderBytes + list.size + (list.size & 1);
    if (!std::binary_search(boundaries_.begin(), boundaries_.end(), end) || end <= lastInside(list)) {
      walk_.problems.push_back({list.position, QuotedFourCC(list.type) + " list of " + Counted(list.size, "byte") +
                                                   " does not end where its chunks do; read by its chunks"});
    }
  }
  std::stable_sort(walk_.problems.begin(), walk_.problems.end(),
                   [](const AviProblem& a, const AviProblem& b) { return a.offset < b.offset; });
}

HeaderWalk HeaderWalker::Walk(uint64_t start) {
  uint64_t position = start;
  while (true) {
    if (position >= end_ || end_ - position < kListHeaderBytes) {
      // A file this short has no frames; pushed data may bring more.
      if (moreMayCome_)
        walk_.outOfBytes = true;
      else
        walk_.problems.push_back({position, "the headers end before a 'movi' list begins"});
      return std::move(walk_);
    }
    boundaries_.push_back(position);
    std::array<uint8_t, kListHeaderBytes> head{};
    source_.Read(position, head);
    const uint32_t id = LoadLe32(head.data());
    const uint32_t size = LoadLe32(head.data() + 4);
    const uint32_t type = LoadLe32(head.data() + kChunkHeaderBytes);
    if (id == kListId && type == kMoviList) {
      walk_.movi = position;
      CheckListClaims();
      return std::move(walk_);
    }
    if (id == kListId && Contains(kEnteredLists, type)) {
      if (type == kStrlList) {
        ++walk_.streams;
        streamHasHeader_ = false;
      }
      lists_.push_back({type, position, size, static_cast<int>(walk_.streams) - 1});
      position += kListHeaderBytes;
      continue;
    }
    if (id == kRiffId) {
      walk_.problems.push_back({position, "the next RIFF part begins before any 'movi' list"});
      return std::move(walk_);
    }
    const bool readable = IsPrintableFourCC(id) && (id != kListId || IsPrintableFourCC(type));
    if (!readable) {
      walk_.problems.push_back({position, "unreadable chunk id among the headers"});
      if (!Resync(position, position + 2)) return std::move(walk_);
      continue;
    }
    const uint64_t chunkAt = position;
    const uint64_t data = position + kChunkHeaderBytes;
    uint64_t next = data + size + (size & 1);
    uint32_t taken = size;
    // Pushed data still arriving: the chunk as far as it is there.
    const bool arriving = data + size > end_ && moreMayCome_ && !SizeRuledOut(id, size);
    if (arriving) {
      taken = static_cast<uint32_t>(end_ - data);
    } else if (data + size > end_ || SizeRuledOut(id, size) || !PlausibleAt(next)) {
      // The size is damaged: the chunk ends where the next one begins.
      if (!Resync(position, data)) return std::move(walk_);
      next = position;
      taken = static_cast<uint32_t>(std::min<uint64_t>(next - data, UINT32_MAX));
      walk_.problems.push_back({chunkAt, QuotedFourCC(id) + " chunk of " + Counted(size, "byte") +
                                             " does not fit among the headers; taken as " + Counted(taken, "byte") +
                                             ", up to the next chunk"});
    }
    if (Contains(kKeptIds, id)) {
      // A stream header where the stream already has one begins a stream
      // whose list header was lost.
      if (id == kStrhId && (walk_.streams == 0 || streamHasHeader_)) ++walk_.streams;
      if (id == kStrhId) streamHasHeader_ = true;
      const bool ofStream = id != kAvihId && id != kDmlhId && walk_.streams > 0;
      walk_.chunks.push_back({id, chunkAt, taken, ofStream ? static_cast<int>(walk_.streams) - 1 : -1});
    }
    if (arriving) {
      walk_.outOfBytes = true;
      return std::move(walk_);
    }
    position = next;
  }
}

}  // namespace

HeaderWalk WalkHeader(const ByteSource& source, uint64_t start, uint64_t end, bool moreMayCome) {
  return HeaderWalker(source, end, moreMayCome).Walk(start);
}
