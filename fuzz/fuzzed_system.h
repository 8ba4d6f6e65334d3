// The hosted system as the driver fuzzers set it up: Windows directories
// whose system.ini selects each compression variant, the checks that end a
// run as a crash, and buffers the size a correct caller would give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/hosted/hosted_system.h"

// Once per process: a fresh system and a Windows directory of its own.
void PrepareFuzzedSystem();
// Writes system.ini afresh (so no input sees what another stored) with the
// compression setting the next load reads (0 to 2, or a hand-edited 7) and
// the playback mode.
void UseCompressionSetting(uint8_t choice, uint8_t playback = 0);

// A broken invariant: reported with its name and turned into a crash so the
// fuzzer keeps the input.
[[noreturn]] void Violation(const char* what);
void ExpectNoGlobalBlocks(const char* when);

// The most a caller in the fuzzers holds for one header or one picture; a
// case that needs more is one no caller could run, and is skipped.
constexpr size_t kLargestHeaderBlock = size_t{1} << 20;
constexpr size_t kLargestPicture = size_t{256} << 10;

// A caller's header block: exactly as long as it was asked to be, so that
// any access past it is seen.
struct HeaderBlock {
  std::vector<uint8_t> bytes;
  explicit HeaderBlock(size_t size) : bytes(size) {}
  BITMAPINFOHEADER* Header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }
};

// The fields of a bitmap header the fuzzers choose.
struct FuzzedHeader {
  uint32_t size;
  int32_t width;
  int32_t height;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t sizeImage;
  uint32_t clrUsed;
};

// The header block a caller holds for these fields: the header as long as
// biSize says and the colour table biClrUsed (or, at 8 bits and below, the
// depth) announces; 0 when that is more than a caller would hold.
size_t CallerHeaderBytes(const FuzzedHeader& fields);
void StoreHeader(const FuzzedHeader& fields, BITMAPINFOHEADER& header);

// Bytes of a bottom-up DIB of this shape, rows padded to 4 bytes.
uint64_t DibBytes(int32_t width, int32_t height, uint16_t bitCount);
