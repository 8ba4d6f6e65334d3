// Buffers and tables live in movable shareable global blocks, locked at once
// and kept locked until they are freed.
#pragma once

#include "platform/platform.h"

// The block's address, or null when it cannot be had.
void* AllocateLockedBlock(DWORD bytes);
// Unlocks and frees the block at a locked address; null does nothing.
void FreeLockedBlock(void* address);

// Makes `*address` a block of at least `bytes` bytes, replacing a smaller one;
// false (and no block) when it cannot be had.
template <typename T>
bool EnsureLockedBlock(T*& address, DWORD& heldBytes, DWORD bytes) {
  if (address != nullptr && heldBytes >= bytes) return true;
  FreeLockedBlock(address);
  address = static_cast<T*>(AllocateLockedBlock(bytes));
  heldBytes = address != nullptr ? bytes : 0;
  return address != nullptr;
}

template <typename T>
void ReleaseLockedBlock(T*& address, DWORD& heldBytes) {
  FreeLockedBlock(address);
  address = nullptr;
  heldBytes = 0;
}
