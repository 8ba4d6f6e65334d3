// Global memory: real allocations behind 16-bit handles, counted so that
// leaks show, and able to fail on request so that every failure path can be
// walked.
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/hosted/hosted_system.h"

namespace {

// Larger requests fail as they would on a 16 MB machine.
constexpr DWORD kLargestBlock = 256u << 20;
// Fresh memory is not zero unless asked for, so no code relies on it.
constexpr uint8_t kFreshFill = 0xA5;

struct Block {
  std::unique_ptr<uint8_t[]> data;
  DWORD size;
  unsigned locks;
};

std::mutex mutex;
std::map<HGLOBAL, Block> blocks;
HGLOBAL lastHandle = 0;
std::atomic<uint64_t> allocations{0};
std::atomic<uint64_t> failAt{0};

HGLOBAL NextFreeHandle() {
  for (unsigned tries = 0; tries < 0x10000; ++tries) {
    lastHandle = static_cast<HGLOBAL>(lastHandle + 2);
    if (lastHandle != 0 && blocks.find(lastHandle) == blocks.end()) return lastHandle;
  }
  return 0;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
  const uint64_t number = ++allocations;
  const uint64_t failing = failAt.load();
  if (failing != 0 && number == failing) return 0;
  if (bytes == 0 || bytes > kLargestBlock) return 0;
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[bytes]);
  if (!data) return 0;
  std::memset(data.get(), (flags & GMEM_ZEROINIT) ? 0 : kFreshFill, bytes);
  std::lock_guard lock(mutex);
  const HGLOBAL handle = NextFreeHandle();
  if (handle == 0) return 0;
  blocks.emplace(handle, Block{std::move(data), bytes, 0});
  return handle;
}

LPVOID GlobalLock(HGLOBAL handle) {
  std::lock_guard lock(mutex);
  const auto found = blocks.find(handle);
  if (found == blocks.end()) return nullptr;
  ++found->second.locks;
  return found->second.data.get();
}

BOOL GlobalUnlock(HGLOBAL handle) {
  std::lock_guard lock(mutex);
  const auto found = blocks.find(handle);
  if (found == blocks.end() || found->second.locks == 0) return 0;
  return --found->second.locks != 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  std::lock_guard lock(mutex);
  return blocks.erase(handle) != 0 ? 0 : handle;
}

HGLOBAL GlobalHandle(const void* lockedAddress) {
  std::lock_guard lock(mutex);
  for (const auto& [handle, block] : blocks)
    if (block.data.get() == lockedAddress) return handle;
  return 0;
}

DWORD GlobalSize(HGLOBAL handle) {
  std::lock_guard lock(mutex);
  const auto found = blocks.find(handle);
  return found == blocks.end() ? 0 : found->second.size;
}

void hmemcpy(void* destination, const void* source, LONG bytes) {
  if (bytes > 0) std::memmove(destination, source, static_cast<size_t>(bytes));
}

namespace hosted {

size_t LiveGlobalBlocks() {
  std::lock_guard lock(mutex);
  return blocks.size();
}

uint64_t GlobalAllocationCount() { return allocations.load(); }

void FailGlobalAllocationAt(uint64_t n) { failAt.store(n == 0 ? 0 : allocations.load() + n); }

}  // namespace hosted
