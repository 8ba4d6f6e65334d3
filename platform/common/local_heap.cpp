/*
 * Manages a heap whose whole state lies inside the current thread's data segment, so each segment
 * has its own heap. LocalInit must run first: it writes one free block and the control word, and
 * until then the other heap calls find no magic value and give up. Allocating, freeing and
 * checking all walk the headers from the start, adding each size to reach the next block, until
 * the control word is reached. Only the allocation counter and the failure trigger live outside
 * the segment, shared by all threads.
 */
#include "platform/common/local_heap.h"

#include <atomic>
#include <cstring>

// Layout inside the data segment: the heap ends 8 bytes below the segment's
// top, where a control word records its start. Blocks follow each other from
// the start, each behind an 8-byte header of its size (header included) and
// whether it is in use, so that every block is aligned for any record.
namespace {

// Sizes and the control offset are multiples of 8, so a walk over intact headers ends exactly on
// this offset.
constexpr uint32_t kControlOffset = kDataSegmentBytes - 8;
constexpr uint16_t kHeapMagic = 0x484C;  // "LH"
constexpr uint16_t kHeaderBytes = 8;
constexpr uint16_t kAlignment = 8;
// The smallest free rest worth a header of its own: 8 bytes of header and 8 to hand out.
constexpr uint16_t kSmallestSplit = 16;

std::atomic<uint64_t> allocations{0};
std::atomic<uint64_t> failAt{0};

struct BlockHeader {
  uint16_t size;
  uint16_t inUse;
  uint32_t reserved;
};

uint8_t* Bytes() { return CurrentDataSegment().bytes; }

uint16_t ReadWord(uint32_t offset) {
  uint16_t value;
  std::memcpy(&value, Bytes() + offset, 2);
  return value;
}

void WriteWord(uint32_t offset, uint16_t value) { std::memcpy(Bytes() + offset, &value, 2); }

bool HeapReady() { return ReadWord(kControlOffset + 2) == kHeapMagic; }
uint32_t HeapStart() { return ReadWord(kControlOffset); }

BlockHeader ReadHeader(uint32_t offset) {
  BlockHeader header;
  std::memcpy(&header, Bytes() + offset, sizeof header);
  return header;
}

void WriteHeader(uint32_t offset, BlockHeader header) { std::memcpy(Bytes() + offset, &header, sizeof header); }

}  // namespace

// Only the difference of `start` and `end` counts; the heap is placed below the control word in
// any case. 0 to 4100 gives 4096 bytes, starting at 65528 - 4096 = 61432. A second call lays one
// free block over the heap and so forgets all blocks handed out before.
int LocalInit(uint16_t /*segment*/, uint16_t start, uint16_t end) {
  if (end <= start) return 0;
  const uint32_t bytes = static_cast<uint32_t>(end - start) & ~uint32_t{kAlignment - 1};
  // The upper bound leaves at least 16 bytes below the heap, so no handle can be 0, the failure
  // value.
  if (bytes < kSmallestSplit || bytes > kControlOffset - 16) return 0;
  const uint32_t heapStart = kControlOffset - bytes;
  WriteHeader(heapStart, {static_cast<uint16_t>(bytes), 0, 0});
  WriteWord(kControlOffset, static_cast<uint16_t>(heapStart));
  WriteWord(kControlOffset + 2, kHeapMagic);
  return 1;
}

uint16_t LocalAlloc(uint16_t flags, uint16_t bytes) {
  // Counted before any check, so refused requests have a number too.
  const uint64_t number = ++allocations;
  const uint64_t failing = failAt.load();
  if (failing != 0 && number == failing) return 0;
  if (!HeapReady() || bytes == 0) return 0;
  // Computed in 32 bits because 65535 + 8 + 7 would wrap in 16. A request for 10 bytes becomes 24:
  // header, data and padding.
  const uint32_t wanted = (uint32_t{bytes} + kHeaderBytes + kAlignment - 1) & ~uint32_t{kAlignment - 1};
  for (uint32_t offset = HeapStart(); offset < kControlOffset;) {
    BlockHeader header = ReadHeader(offset);
    if (header.size == 0) return 0;  // a damaged heap gives nothing more
    if (!header.inUse && header.size >= wanted) {
      // A rest of 8 bytes stays with the block: 24 wanted from a free 32 takes all 32. A larger
      // rest gets its own header, or the next walk would read stray bytes as a size.
      if (header.size - wanted >= kSmallestSplit) {
        WriteHeader(offset + wanted, {static_cast<uint16_t>(header.size - wanted), 0, 0});
        header.size = static_cast<uint16_t>(wanted);
      }
      header.inUse = 1;
      WriteHeader(offset, header);
      if (flags & LMEM_ZEROINIT) std::memset(Bytes() + offset + kHeaderBytes, 0, header.size - kHeaderBytes);
      return static_cast<uint16_t>(offset + kHeaderBytes);
    }
    offset += header.size;
  }
  return 0;
}

// Handle 0 matches no block and is returned as it is, which reads as success.
uint16_t LocalFree(uint16_t handle) {
  if (!HeapReady()) return handle;
  // Walk from the start so that only real block addresses are freed, and
  // merge the freed block with free neighbours on both sides.
  uint32_t previousFree = 0;
  bool havePreviousFree = false;
  for (uint32_t offset = HeapStart(); offset < kControlOffset;) {
    BlockHeader header = ReadHeader(offset);
    if (header.size == 0) return handle;
    if (offset + kHeaderBytes == handle) {
      if (!header.inUse) return handle;
      header.inUse = 0;
      const uint32_t next = offset + header.size;
      if (next < kControlOffset) {
        // One neighbour on each side is enough, since two free blocks never lie next to each
        // other. Freeing a 24-byte block between two free ones of 24 first gives 48, then 72 in
        // the header of the block before.
        const BlockHeader following = ReadHeader(next);
        if (!following.inUse) header.size = static_cast<uint16_t>(header.size + following.size);
      }
      if (havePreviousFree) {
        BlockHeader before = ReadHeader(previousFree);
        before.size = static_cast<uint16_t>(before.size + header.size);
        WriteHeader(previousFree, before);
      } else {
        WriteHeader(offset, header);
      }
      return 0;
    }
    havePreviousFree = !header.inUse;
    if (havePreviousFree) previousFree = offset;
    offset += header.size;
  }
  return handle;
}

uint32_t LocalHeapBytesInUse() {
  if (!HeapReady()) return 0;
  uint32_t inUse = 0;
  for (uint32_t offset = HeapStart(); offset < kControlOffset;) {
    const BlockHeader header = ReadHeader(offset);
    if (header.size == 0) break;
    // Counts the rounded size, not the requested one: a 10-byte block adds 16.
    if (header.inUse) inUse += header.size - kHeaderBytes;
    offset += header.size;
  }
  return inUse;
}

bool LocalIsBlock(uint16_t handle) {
  if (!HeapReady()) return false;
  for (uint32_t offset = HeapStart(); offset < kControlOffset;) {
    const BlockHeader header = ReadHeader(offset);
    if (header.size == 0) return false;
    if (offset + kHeaderBytes == handle) return header.inUse != 0;
    offset += header.size;
  }
  return false;
}

uint64_t LocalAllocationCount() { return allocations.load(); }

// After 41 allocations, n = 1 stores 42 and the next call fails. The counter only grows, so the
// trigger hits once.
void FailLocalAllocationAt(uint64_t n) { failAt.store(n == 0 ? 0 : allocations.load() + n); }
