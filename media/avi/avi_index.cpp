/*
 * Turns both kinds of AVI index into lists of AviIndexEntry. ReadIdx1Entries loads the flat index
 * at once and leaves its offsets raw for the caller to rebase. ReadOpenDmlEntries follows a super
 * index: it checks an entry's position, has CheckStandardIndex validate the header and bound the
 * count, charges the budget, and only then lets ReadStandardIndex load the entries. Most damage is
 * reported and skips a single entry, so the standard indexes around it still count.
 */
#include "media/avi/avi_index.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <set>

#include "media/avi/chunk_ids.h"
#include "media/avi/riff_ids.h"
#include "media/common/counted.h"
#include "media/common/little_endian.h"

namespace {

std::vector<uint8_t> LoadBytes(const ByteSource& source, uint64_t offset, uint64_t count) {
  // Where memory is addressed with 32 bits (WebAssembly), a larger count must
  // fail as an allocation, not load fewer bytes.
  if (count > SIZE_MAX) throw std::bad_alloc();
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  source.Read(offset, bytes);
  return bytes;
}

// The standard index a super index entry points at, checked by its 32
// header bytes before its entries are read; false after reporting why not.
bool CheckStandardIndex(const ByteSource& source, uint64_t position, unsigned stream, uint32_t& entries,
                        std::vector<AviProblem>& problems) {
  const uint64_t fileSize = source.Size();
  std::array<uint8_t, kChunkHeaderBytes + kIndexHeaderBytes> head{};
  // The caller has made sure that these header bytes lie inside the file; the subtraction from
  // fileSize below relies on it too.
  source.Read(position, head);
  const uint32_t id = LoadLe32(head.data());
  const uint32_t size = LoadLe32(head.data() + 4);
  // Two forms of id are accepted: the one StandardIndexId gives, and any chunk id that
  // StreamOfChunk assigns to this stream.
  if (id != StandardIndexId(stream) && StreamOfChunk(id) != static_cast<int>(stream)) {
    problems.push_back({position, "standard index expected, " + QuotedFourCC(id) + " found"});
    return false;
  }
  if (size < kIndexHeaderBytes || size > fileSize - position - kChunkHeaderBytes) {
    problems.push_back({position, "standard index " + QuotedFourCC(id) + " does not fit the file"});
    return false;
  }
  if (head[kChunkHeaderBytes + 3] != kIndexOfChunks) {
    problems.push_back({position, "standard index is not an index of chunks; ignored"});
    return false;
  }
  // The claimed count is cut to what the chunk has room for. With 8-byte entries, a chunk of 104
  // bytes less its 24-byte header holds 10, even if it claims 1000. The size test above keeps the
  // subtraction from wrapping.
  entries = std::min<uint32_t>(LoadLe32(head.data() + kChunkHeaderBytes + 4),
                               (size - kIndexHeaderBytes) / kStandardIndexEntryBytes);
  return true;
}

// Appends to out, so the entries of several standard indexes follow one another in super index
// order. The count must be the one CheckStandardIndex bounded, as the entries are loaded without
// another check.
void ReadStandardIndex(const ByteSource& source, uint64_t position, unsigned stream, uint32_t entries,
                       std::vector<AviIndexEntry>& out) {
  const uint64_t start = position + kChunkHeaderBytes;
  const std::vector<uint8_t> bytes =
      LoadBytes(source, start, kIndexHeaderBytes + uint64_t{entries} * kStandardIndexEntryBytes);
  const uint32_t chunkId = LoadLe32(bytes.data() + 8);
  const uint64_t base = LoadLe64(bytes.data() + 12);
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* entry = bytes.data() + kIndexHeaderBytes + uint64_t{i} * kStandardIndexEntryBytes;
    const uint32_t rawSize = LoadLe32(entry + 4);
    AviIndexEntry e;
    // A base past 2^63 is damage; the sum is checked against the file later.
    e.offset = base > UINT64_MAX / 2 ? UINT64_MAX : base + LoadLe32(entry);
    // The size field also carries the flag for chunks that are not keyframes, in its top bit:
    // 0x80001000 is a chunk of 0x1000 bytes that is no keyframe. Left in, the flag would make the
    // size absurdly large.
    e.size = rawSize & ~kStandardIndexNotKeyframe;
    e.chunkId = chunkId;
    e.stream = stream;
    e.keyframe = (rawSize & kStandardIndexNotKeyframe) == 0;
    e.entryPosition = start + kIndexHeaderBytes + uint64_t{i} * kStandardIndexEntryBytes;
    e.number = i;
    out.push_back(e);
  }
}

}  // namespace

std::vector<AviIndexEntry> ReadIdx1Entries(const ByteSource& source, ChunkLocation idx1) {
  // The division drops a partial entry at the end, as an index cut short may have: 40 bytes give
  // two entries of 16.
  const uint64_t count = idx1.size / kIdx1EntryBytes;
  const uint64_t start = idx1.position + kChunkHeaderBytes;
  const std::vector<uint8_t> bytes = LoadBytes(source, start, count * kIdx1EntryBytes);
  std::vector<AviIndexEntry> entries;
  entries.reserve(static_cast<size_t>(count));  // the bytes of as many entries were loaded
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* entry = bytes.data() + i * kIdx1EntryBytes;
    const uint32_t id = LoadLe32(entry);
    const uint32_t flags = LoadLe32(entry + 4);
    const int stream = StreamOfChunk(id);
    // Skipped entries still advance i, so number and entryPosition name an entry's true place in
    // the index.
    if ((flags & kAviifList) != 0 || stream < 0) continue;
    entries.push_back({LoadLe32(entry + 8), LoadLe32(entry + 12), id, static_cast<unsigned>(stream),
                       (flags & kAviifKeyframe) != 0, start + i * kIdx1EntryBytes, i});
  }
  return entries;
}

std::vector<AviIndexEntry> ReadOpenDmlEntries(const ByteSource& source, ChunkLocation indx, unsigned stream,
                                              uint64_t& budget, std::vector<AviProblem>& problems) {
  std::vector<AviIndexEntry> out;
  const uint64_t fileSize = source.Size();
  if (indx.size < kIndexHeaderBytes) {
    problems.push_back({indx.position, "'indx' of " + Counted(indx.size, "byte") + " is too short; ignored"});
    return out;
  }
  const std::vector<uint8_t> bytes = LoadBytes(source, indx.position + kChunkHeaderBytes, indx.size);
  // The length test above must come first: it guarantees that this byte and the count after it
  // were loaded.
  if (bytes[3] != kIndexOfIndexes) {
    problems.push_back({indx.position, "'indx' is not a super index; ignored"});
    return out;
  }
  uint64_t count = LoadLe32(bytes.data() + 4);
  const uint64_t room = (indx.size - kIndexHeaderBytes) / kSuperIndexEntryBytes;
  if (count > room) {
    problems.push_back({indx.position, "'indx' claims " + std::to_string(count) + " entries and has room for " +
                                           std::to_string(room)});
    count = room;
  }
  std::set<uint64_t> read;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* entry = bytes.data() + kIndexHeaderBytes + i * kSuperIndexEntryBytes;
    const uint64_t position = LoadLe64(entry);
    const uint64_t entryPosition = indx.position + kChunkHeaderBytes + kIndexHeaderBytes + i * kSuperIndexEntryBytes;
    // The first test keeps the subtraction from wrapping when the position lies past the end of
    // the file.
    if (position > fileSize || fileSize - position < kChunkHeaderBytes + kIndexHeaderBytes) {
      problems.push_back({entryPosition, "'indx' entry " + std::to_string(i) + " points outside the file"});
      continue;
    }
    // The position is remembered before the index is checked, so a damaged index named twice is
    // examined once. Reading a sound one again would list its chunks twice and use up the budget.
    if (!read.insert(position).second) {
      problems.push_back({entryPosition, "'indx' entry " + std::to_string(i) + " repeats an earlier one; ignored"});
      continue;
    }
    uint32_t entries = 0;
    if (!CheckStandardIndex(source, position, stream, entries, problems)) continue;
    const uint64_t bytesToRead = uint64_t{entries} * kStandardIndexEntryBytes;
    // The budget is shared by all streams and is charged before the entries are loaded. With 1000
    // bytes left, an index of 100 entries takes 800; one of 30 entries then needs 240, finds 200,
    // and ends the loop. Entries gathered so far are still returned.
    if (bytesToRead > budget) {
      problems.push_back({entryPosition, "OpenDML indexes larger than the file; the rest ignored"});
      break;
    }
    budget -= bytesToRead;
    ReadStandardIndex(source, position, stream, entries, out);
  }
  return out;
}
