// The module's local heap: a first-fit allocator over the top of the data
// segment. Blocks are zero-filled on request and addressed by their offset.
#pragma once

#include <cstdint>

#include "platform/common/data_segment.h"

constexpr uint16_t LMEM_FIXED = 0x0000;
constexpr uint16_t LMEM_ZEROINIT = 0x0040;
constexpr uint16_t LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// Sets up a heap of `end` - `start` bytes (start 0: placed at the segment's
// top). The segment selector argument is kept for the call's shape; 0 means
// the module's own segment.
int LocalInit(uint16_t segment, uint16_t start, uint16_t end);
// Returns the block's offset in the data segment, or 0 when it cannot be had.
uint16_t LocalAlloc(uint16_t flags, uint16_t bytes);
// Returns 0 on success, the handle itself when it names no block.
uint16_t LocalFree(uint16_t handle);
// Whether an offset is the address of a live block.
bool LocalIsBlock(uint16_t handle);
// Bytes held by live blocks, for leak checks.
uint32_t LocalHeapBytesInUse();

// For walking the failure paths in tests: allocations asked for so far, and
// the n-th LocalAlloc from now (1 = the next) failing; 0 turns it off.
uint64_t LocalAllocationCount();
void FailLocalAllocationAt(uint64_t n);
