/*
 * Allocates and frees locked global blocks by address alone: GlobalHandle finds the handle again,
 * so callers need not keep it.
 */
#include "driver/state/locked_block.h"

void* AllocateLockedBlock(DWORD bytes) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
  if (block == 0) return nullptr;
  void* address = GlobalLock(block);
  // Without this the block would leak, as the caller never sees its handle.
  if (address == nullptr) GlobalFree(block);
  return address;
}

void FreeLockedBlock(void* address) {
  if (address == nullptr) return;
  const HGLOBAL block = GlobalHandle(address);
  GlobalUnlock(block);
  GlobalFree(block);
}
